// The framework's adaptation, text and image components read from object templates: the
// fields arrive before the components act when created, and bad fields name the template
// object, the component and the field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Device.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "ui/AdjustScreenScale.h"
#include "ui/CircleImage.h"
#include "ui/DelayDestory.h"
#include "ui/LanguageAdjustText.h"
#include "ui/MultiColor.h"
#include "ui/SafeArea.h"
#include "ui/SlicedFilledImage.h"
#include "ui/UIComponentRef.h"
#include "ui/UIComponents.h"

namespace dh::test {
namespace {

// Builds small object trees from JSON and inspects the live components, so each test covers both
// the field reading and what the component does with the fields once created.
class TemplateReaderTest : public EngineFixture {
  protected:
    // The types a template names must be registered before it is instantiated. The tests mix the
    // engine's UI components, its render components and the framework's own, so all three sets are
    // needed.
    void SetUp() override {
        engine::RegisterUiComponents();
        engine::RegisterRenderComponents();
        RegisterUIComponents();
    }
    // Faults in the fields come back as a null object and a message in error. Malformed JSON is
    // different: parse throws before the template is looked at.
    engine::GameObject* Make(const char* text, std::string& error) {
        return engine::ObjectTemplate::Instantiate(nlohmann::json::parse(text), nullptr, error);
    }
    // The path is relative to the root and the found transform is used at once, so it must name an
    // existing child.
    template <class T>
    T* In(engine::GameObject* root, const char* path) {
        return root->GetTransform().Find(path)->GetGameObject().GetComponent<T>();
    }
};

TEST_F(TemplateReaderTest, ComponentsActingWhenCreatedSeeTheirAuthoredFields) {
    // Set before the template is made, because the adjustment rule acts on creation and has to
    // find a screen that counts as WideScreen by then.
    engine::Device::SetScreenSize(1536, 2048);  // a wide screen
    std::string error;
    auto* root = Make(R"({"name": "Panel", "children": [
        {"name": "Top", "rect": {"anchoredPosition": [0, 10]}},
        {"name": "Rules", "components": [{"type": "AdjustFullScreenCommon", "fields": {
            "AdjustComs": [{"NodeType": "NodeTop", "screenType": "WideScreen", "Targets": ["Top"],
                            "postionCom": {"enable": true, "isRelative": true, "customPostion": [0, -40]}}]}}]},
        {"name": "Label", "components": [
            {"type": "Text", "fields": {"text": "hi", "fontSize": 30, "alignment": "MiddleCenter"}},
            {"type": "LanguageAdjustText", "fields": {"languagesSet": [
                {"language": "en", "fontSize": 20, "alignment": "UpperLeft", "localPosition": [1, 2, 0]}]}}]}]})",
                      error);
    ASSERT_TRUE(root) << error;
    auto& top = engine::EnsureRectTransform(root->GetTransform().Find("Top")->GetGameObject());
    // The relative offset is added to the authored position: 10 - 40 = -30. An absolute move would
    // give -40, and a second application -70.
    EXPECT_EQ(top.AnchoredPosition(), glm::vec2(0, -30));  // moved once, when created
    auto* language = In<LanguageAdjustText>(root, "Label");
    EXPECT_EQ(language->OriginSet().fontSize, 30);  // the template's text, not a default
    // The language listed in the template brings its own size of 20; the unlisted one that follows
    // goes back to the authored 30.
    language->OnChange("en");
    EXPECT_EQ(In<engine::Text>(root, "Label")->FontSize(), 20);
    language->OnChange("fr");
    EXPECT_EQ(In<engine::Text>(root, "Label")->FontSize(), 30);
}

TEST_F(TemplateReaderTest, ImageScaleAndReferenceFieldsAreRead) {
    std::string error;
    // One template covers the kinds of field the readers take: numbers, flags, enums by name,
    // colours as four numbers, lists, and references that name an object of the same template.
    // References may point to siblings, such as Bar from SafeArea, or to the component's own
    // object, such as Dot from MultiColor.
    auto* root = Make(R"({"name": "Panel",
        "components": [{"type": "UIComponentRef", "fields": {"newUIStr": "ShopView", "isPC": true,
            "mLayerType": "TipLayer", "root": "", "itemInfoList": [{"gameObject": "Bar", "fieldName": "bar"}]}}],
        "children": [
        {"name": "Bar", "components": [{"type": "SlicedFilledImage", "fields": {
            "m_FillDirection": "Up", "m_FillAmount": 0.25, "color": [1, 0, 0, 1]}}]},
        {"name": "Dot", "components": [{"type": "Image"},
            {"type": "CircleImage", "fields": {"fill": false, "segements": 12, "uvType": "Inner"}},
            {"type": "MultiColor", "fields": {"image": "Dot", "colors": [[1, 0, 0, 1], [0, 1, 0, 1]], "colorIndex": 1}}]},
        {"name": "Scaled", "components": [{"type": "AdjustScreenScale", "fields": {
            "min": 0.5, "max": 0.9, "axis": [false, true, false], "filterOut": ["Bar", "Dot"]}}]},
        {"name": "Safe", "components": [{"type": "SafeArea", "fields": {"targetList": ["Bar"], "ignoreBottomSafeArea": false}}]}]})",
                      error);
    ASSERT_TRUE(root) << error;
    auto* bar = In<SlicedFilledImage>(root, "Bar");
    // The enum arrives as text and is compared as a value, so renaming an enumerator in the reader
    // breaks templates that use the old name.
    EXPECT_EQ(bar->m_FillDirection, FillDirection::Up);
    EXPECT_FLOAT_EQ(bar->m_FillAmount, 0.25f);
    EXPECT_EQ(bar->Color(), glm::vec4(1, 0, 0, 1));
    auto* circle = In<CircleImage>(root, "Dot");
    EXPECT_FALSE(circle->fill);
    EXPECT_EQ(circle->segements, 12);
    EXPECT_EQ(circle->uvType, UVType::Inner);
    EXPECT_EQ(In<MultiColor>(root, "Dot")->colors.size(), 2u);
    auto* scale = In<AdjustScreenScale>(root, "Scaled");
    // The order of the flags matters: only the middle one is set.
    EXPECT_EQ(scale->axis, (std::vector<bool>{false, true, false}));
    // Each of the two names in the list becomes one entry.
    EXPECT_EQ(scale->filterOut.size(), 2u);
    auto* safe = In<SafeArea>(root, "Safe");
    EXPECT_FALSE(safe->ignoreBottomSafeArea);
    ASSERT_EQ(safe->targetList.size(), 1u);
    auto* ref = root->GetComponent<UIComponentRef>();
    EXPECT_EQ(ref->newUIStr, "ShopView");
    EXPECT_EQ(ref->mLayerType, UILayers_TYPE::TipLayer);
    EXPECT_EQ(ref->root.Get(), root);
    // Stops the test here if the list is not exactly one long, since the next line indexes into
    // it.
    ASSERT_EQ(ref->itemInfoList.size(), 1u);
    EXPECT_EQ(ref->itemInfoList[0].fieldName, "bar");
}

// The order id is a one-time message to the mesh. It waits in orderId until an update passes it on
// and is then reset to 0, which means that nothing is pending.
TEST_F(TemplateReaderTest, DelayedDestroyHandsItsOrderToItsMeshOnTheNextFrame) {
    std::string error;
    auto* root = Make(R"({"name": "Fx", "components": [
        {"type": "MeshRenderer", "fields": {"sortingOrder": 5}},
        {"type": "DelayDestory", "fields": {"delayTime": 2, "meshRenderer": "", "orderId": 120}}]})",
                      error);
    ASSERT_TRUE(root) << error;
    auto* delay = root->GetComponent<DelayDestory>();
    auto* mesh = root->GetComponent<engine::MeshRenderer>();
    // Creation alone hands nothing over, so the mesh still has its authored order until the first
    // step.
    EXPECT_EQ(mesh->SortingOrder(), 5);
    Step();
    EXPECT_EQ(mesh->SortingOrder(), 120);
    EXPECT_EQ(delay->orderId, 0);  // handed over once
    // A later order set from elsewhere has to survive. Were orderId not cleared, the next step
    // would put 120 back.
    mesh->SetSortingOrder(9);
    Step();
    EXPECT_EQ(mesh->SortingOrder(), 9);
    delay->orderId = 33;  // without a mesh the pending order is dropped
    delay->meshRenderer = nullptr;
    Step();
    EXPECT_EQ(delay->orderId, 0);
}

TEST_F(TemplateReaderTest, BadFieldsAreRefusedWithTheirPlace) {
    // The first string is the JSON of a single component and the second the entire message
    // expected for it.
    struct Case {
        const char* component;
        const char* expected;
    };
    // The rows take in unknown object names, references to an object that lacks the required
    // component, short colours, unknown enum names, and wrong types both at the top level and
    // inside arrays. For array elements the message adds the index, as in AdjustComs[0], before
    // the inner field.
    const Case cases[] = {
        {R"({"type": "SafeArea", "fields": {"targetList": ["Nope"]}})",
         "W/SafeArea: targetList: \"Nope\" is not an object of the template"},
        {R"({"type": "MultiColor", "fields": {"colors": [[1, 0]]}})",
         "W/MultiColor: colors must be an array of colours (four numbers each)"},
        {R"({"type": "CircleImage", "fields": {"uvType": "Middle"}})",
         "W/CircleImage: uvType must be one of Outer Inner"},
        {R"({"type": "AdjustFullScreenCommon", "fields": {"AdjustComs": [{"SizeCom": 3}]}})",
         "W/AdjustFullScreenCommon: AdjustComs[0]: SizeCom must be an object"},
        {R"({"type": "MultiImage", "fields": {"target": ""}})",
         "W/MultiImage: target must name an object of the template carrying Image"},
        {R"({"type": "LanguageAdjustText", "fields": {"languagesSet": [{"fontSize": "big"}]}})",
         "W/LanguageAdjustText: languagesSet[0]: fontSize must be an integer"},
        {R"({"type": "DelayDestory", "fields": {"meshRenderer": ""}})",
         "W/DelayDestory: meshRenderer must name an object of the template carrying MeshRenderer"},
        {R"({"type": "DelayDestory", "fields": {"orderId": 1.5}})",
         "W/DelayDestory: orderId must be an integer"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Wraps the fragment in an object named W, which is why every expected message begins with
        // W and the component's type.
        const std::string tpl =
            std::string(R"({"name": "W", "components": [)") + c.component + "]}";
        EXPECT_FALSE(Make(tpl.c_str(), error)) << c.component;
        // The text is compared whole, so rewording a message in a reader means changing its row
        // here.
        EXPECT_EQ(error, c.expected);
    }
}

}  // namespace
}  // namespace dh::test
