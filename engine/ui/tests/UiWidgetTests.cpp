// UI widgets and their template fields.
#include <gtest/gtest.h>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRenderer.h"

using namespace dh::engine;

// Checks widgets through their own setters and through JSON templates. On the template path,
// RegisterUiComponents makes the component types known to the ComponentRegistry, and
// ObjectTemplate::Instantiate builds the objects and fills their fields by name; one test calls
// the registry's create and readFields directly. Each test that needs the registry registers the
// types first, as its lookups depend on it. Bad input shows up as a false or null result, with a
// message in the error string that tests compare word for word.
class UiWidgetTest : public dh::test::EngineFixture {};

TEST_F(UiWidgetTest, FillAmountIsClamped) {
    auto* image = Engine().CreateGameObject("Bar")->AddComponent<Image>();
    EXPECT_EQ(image->FillAmount(), 1.0f);
    // A value inside 0 to 1 is kept as it is, while -1 and 3 are pulled to the nearer end. An
    // image that was never set starts completely filled.
    for (auto [in, out] :
         std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-1.f, 0.f}, {3.f, 1.f}}) {
        image->SetFillAmount(in);
        EXPECT_EQ(image->FillAmount(), out);
    }
}

TEST_F(UiWidgetTest, TemplateFieldsAreReadAndCheckedByTheRegistry) {
    RegisterUiComponents();
    auto& registry = ComponentRegistry::Instance();
    auto* go = Engine().CreateGameObject("W");
    const auto* image = registry.Find("Image");
    const auto* text = registry.Find("Text");
    // Both lookups are checked before use, because the entries are dereferenced from here on.
    ASSERT_TRUE(image && text);
    std::string error;
    // The registry creates components through a common type, so the cast is right only because the
    // entry was looked up by the matching name.
    auto* i = static_cast<Image*>(image->create(*go));
    EXPECT_TRUE(image->readFields(*i, {{"fillAmount", 0.5}, {"color", {1, 0, 0, 1}}}, {}, error))
        << error;
    EXPECT_EQ(i->FillAmount(), 0.5f);
    EXPECT_EQ(i->Color(), glm::vec4(1, 0, 0, 1));
    auto* t = static_cast<Text*>(text->create(*go));
    EXPECT_TRUE(text->readFields(*t, {{"text", "加载"}, {"fontSize", 30}}, {}, error));
    EXPECT_EQ(t->GetText(), "加载");
    // A number is not converted to text: the read fails and the message names the field and the
    // type it needs.
    EXPECT_FALSE(text->readFields(*t, {{"text", 3}}, {}, error));
    EXPECT_EQ(error, "text must be a string");
    // A colour with two components is refused, where the four-component one above was accepted.
    EXPECT_FALSE(image->readFields(*i, {{"color", {1, 2}}}, {}, error));
}

TEST_F(UiWidgetTest, TemplateBuildsACanvasThatRenders) {
    RegisterUiComponents();
    Device::SetScreenSize(100, 100);
    // The scaler's factor is 2 (100 pixels over 50 units), and the bar's anchors stretch it over
    // the whole canvas, so it covers the whole screen. A vertical fill of 0.25 then colours the
    // lowest 25 rows.
    auto tpl = nlohmann::json::parse(R"({"name": "Canvas",
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 3}},
                       {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                           "referenceResolution": [50, 50]}}],
        "children": [{"name": "Bar", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                      "components": [{"type": "Image", "fields": {"type": "Filled", "fillMethod": "Vertical",
                                                                  "fillAmount": 0.25, "color": [0, 1, 0, 1]}}]}]})");
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->GetComponent<Canvas>()->SortingOrder(), 3);
    const Texture2D frame = UiRenderer::RenderScreen();
    // Rows 20 and 30 lie on either side of the fill's edge at 25, so the pair checks both the
    // amount and the direction.
    EXPECT_EQ(frame.GetPixel(50, 20), 0x00FF00FFu);
    EXPECT_EQ(frame.GetPixel(50, 30), 0x000000FFu);

    const auto* image = ComponentRegistry::Instance().Find("Image");
    auto* i = static_cast<Image*>(image->create(*Engine().CreateGameObject("I")));
    // An unknown name for an enumerated field is refused, and the message lists the names that are
    // accepted.
    EXPECT_FALSE(image->readFields(*i, {{"type", "Tiled"}}, {}, error));
    EXPECT_EQ(error, "type must be one of Simple Sliced Filled");
}

TEST_F(UiWidgetTest, TemplateWiresControlsToTheirParts) {
    RegisterUiComponents();
    // References are paths that start below the template's root: the slider sits on Volume itself
    // and still writes Volume/Fill. It names its own child, so the reference can be resolved only
    // once that child has been built.
    auto tpl = nlohmann::json::parse(R"({"name": "Controls", "rect": {}, "children": [
        {"name": "Volume", "rect": {}, "components": [
            {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 4, "wholeNumbers": true,
                                          "direction": "BottomToTop", "fillRect": "Volume/Fill"}}],
         "children": [{"name": "Fill", "rect": {}, "components": [{"type": "Image"}]}]},
        {"name": "Language", "rect": {}, "components": [
            {"type": "Dropdown", "fields": {"options": ["English", "中文"], "value": 1, "captionText": "Language/Label"}}],
         "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text"}]}]}]})");
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    auto* slider = root->GetTransform().Find("Volume")->GetGameObject().GetComponent<Slider>();
    EXPECT_EQ(slider->Value(), 4);
    // The value 4 in a range of 0 to 10 is a fraction of 0.4. BottomToTop applies it to the
    // vertical anchor, and the horizontal one stays at full width.
    EXPECT_EQ(slider->FillRect()->AnchorMax(), glm::vec2(1, 0.4f));
    auto* dropdown =
        root->GetTransform().Find("Language")->GetGameObject().GetComponent<Dropdown>();
    // Options are counted from 0, so value 1 selects the second one, and the caption shows it
    // without any further call.
    EXPECT_EQ(dropdown->CaptionText()->GetText(), "中文");

    auto bad = nlohmann::json::parse(
        R"({"name": "S", "components": [{"type": "Slider", "fields": {"fillRect": "Nope"}}]})");
    EXPECT_FALSE(ObjectTemplate::Instantiate(bad, nullptr, error));
    // The message begins with the object's name and the component's type, which points to the
    // faulty place in a larger template.
    EXPECT_EQ(error, "S/Slider: fillRect must name an object of the template with a rect");
}

TEST_F(UiWidgetTest, AToggleGroupKeepsOneToggleOn) {
    RegisterUiComponents();
    const auto tpl = nlohmann::json::parse(R"({"name": "Tabs",
        "components": [{"type": "ToggleGroup"}],
        "children": [
          {"name": "A", "components": [{"type": "Toggle", "fields": {"isOn": true, "group": ""}}]},
          {"name": "B", "components": [{"type": "Toggle", "fields": {"isOn": false, "group": ""}}]},
          {"name": "C", "components": [{"type": "Toggle", "fields": {"isOn": false, "group": ""}}]}]})");
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    auto toggle = [&](const char* name) {
        return root->GetTransform().Find(name)->GetGameObject().GetComponent<Toggle>();
    };
    auto* group = root->GetComponent<ToggleGroup>();
    std::vector<std::string> changes;
    // Listeners are added after the template is built, so the list holds only changes made by the
    // calls below. The name is captured by value because the loop variable is gone by the time a
    // listener runs.
    for (const char* name : {"A", "B", "C"})
        toggle(name)->onValueChanged.AddListener(
            [&changes, name](bool on) { changes.push_back(std::string(name) + (on ? "+" : "-")); });
    toggle("B")->SetIsOn(true);
    // Switching B on switches A off, and A's event arrives before B's.
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));
    toggle("B")->SetIsOn(false);  // the one that is on stays on
    EXPECT_TRUE(toggle("B")->IsOn());
    // Only with this set may the group be left with no toggle on; the same call on B that was
    // refused above now takes effect.
    group->SetAllowSwitchOff(true);
    toggle("B")->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
    toggle("C")->SetIsOn(true);
    group->SetAllTogglesOff();
    EXPECT_FALSE(toggle("C")->IsOn());
    // The group must still answer after one of its toggles has been destroyed and a step has run.
    // B and C were switched off before, so no toggle is left to list.
    Engine().Destroy(&toggle("A")->GetGameObject());
    Step();
    EXPECT_TRUE(group->ActiveToggles().empty());

    // This object has a Toggle but no ToggleGroup, so building the template fails instead of
    // leaving the toggle without its group.
    auto bad = nlohmann::json::parse(
        R"({"name": "T", "components": [{"type": "Toggle", "fields": {"group": ""}}]})");
    EXPECT_FALSE(ObjectTemplate::Instantiate(bad, nullptr, error));
    EXPECT_EQ(error, "T/Toggle: group must name an object of the template with a ToggleGroup");
}
