// Text fitting, per-language layouts, aliases, colour switching and the circle mesh.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "ui/AutoAdjustText.h"
#include "ui/CircleImage.h"
#include "ui/CustomContentSizeFitter.h"
#include "ui/DelayDestory.h"
#include "ui/GlobalNode.h"
#include "ui/LanguageAdjustText.h"
#include "ui/MultiColor.h"
#include "ui/UIComponents.h"
#include "ui/UITextMeshAdapt.h"
#include "ui/UIUtilExt.h"

using namespace dh;
using dh::engine::LogLevel;

namespace {

// The helpers build objects with known rectangles and a measured font, so expected sizes can be
// worked out from the inputs.
class TextHelperTest : public dh::test::EngineFixture {
  protected:
    // Both anchors sit at the same corner, so the size delta is the rectangle's actual size. The
    // default centred pivot puts local (0, 0) in the middle, which the circle and screen point
    // tests count on.
    engine::GameObject* Rect(const std::string& name, glm::vec2 size,
                             glm::vec2 pivot = {0.5f, 0.5f}) {
        auto* go = Engine().CreateGameObject(name);
        auto& rect = engine::EnsureRectTransform(*go);
        rect.SetPivot(pivot);
        rect.SetLayout({0, 0}, {0, 0}, size, {0, 0});
        return go;
    }
    // The box is 100 x 40; a test that fits only the width can check that the 40 is left alone.
    engine::Text* Label(const std::string& text, int size) {
        auto* label = Rect("Label", {100, 40})->AddComponent<engine::Text>();
        label->SetText(text);
        label->SetFontSize(size);
        return label;
    }
    // Adds up the default font's advances, so the expected widths follow the font in use and are
    // not fixed numbers.
    static float Width(const std::u32string& chars, int size) {
        float w = 0;
        for (char32_t c : chars)
            w += engine::Font::Default()->Advance(c, static_cast<float>(size), false);
        return w;
    }
};

TEST_F(TextHelperTest, LongTextsAreMeasuredAsTwoHalvesAndShortOnesOnOneLine) {
    struct Case {
        const char* text;
        float expected;
    };
    // A narrow and a wide letter make it visible in the total which characters were measured.
    const float i = Width(U"i", 20), m = Width(U"M", 20);
    const Case cases[] = {
        {"iiiM", 3 * i + m + 1},     // up to 10 characters: one line plus 1
        {"iiiiiiMiiiii", 6 * i},     // 12: characters 0-5 and 7-11, the 7th is left out
        {"iiiiiMiiiii", 5 * i + m},  // 11: characters 0-5 (the wider half) and 6-10
    };
    for (const Case& c : cases) {
        auto* label = Label(c.text, 20);
        auto* fit = label->GetGameObject().AddComponent<AutoAdjustText>();
        // Only the width is fitted, so the height must still be 40 afterwards.
        fit->AdjustText();
        EXPECT_NEAR(label->GetRectTransform().SizeDelta().x, c.expected, 1e-3) << c.text;
        EXPECT_EQ(label->GetRectTransform().SizeDelta().y, 40);
    }
}

TEST_F(TextHelperTest, WideShortTextIsCutToItsLongestPrefixUnderTheLimit) {
    const float w = Width(U"W", 60);
    // Guards the premise: six letters plus 1 have to exceed 240, or nothing would be cut.
    ASSERT_GT(6 * w + 1, 240);
    // The largest count strictly below the limit. With a width of 50, 240 / 50 = 4.8 rounds up to
    // 5 and gives 4; with 60 it gives 3, since four letters would reach exactly 240.
    const int fits = static_cast<int>(std::ceil(240 / w)) - 1;  // prefixes narrower than 240
    EXPECT_NEAR(AutoAdjustText::PreferredWidth(*Label("WWWWWW", 60)), fits * w, 1e-3);
}

TEST_F(TextHelperTest, LanguageLayoutFallsBackToTheAuthoredOne) {
    auto* label = Label("Start", 20);
    // Alignment and position are in place before LanguageAdjustText is added, as they are the
    // layout an unlisted language returns to.
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->GetTransform().SetLocalPosition({5, 6, 0});
    auto* adjust = label->GetGameObject().AddComponent<LanguageAdjustText>();
    adjust->languagesSet = {{"English", {0, 10, 0}, engine::TextAnchor::UpperLeft, 18, false},
                            {"Chinese", {0, -10, 0}, engine::TextAnchor::LowerRight, 24, false}};
    adjust->OnChange("Chinese");
    EXPECT_EQ(label->FontSize(), 24);
    EXPECT_EQ(label->Alignment(), engine::TextAnchor::LowerRight);
    EXPECT_EQ(label->GetTransform().LocalPosition(), glm::vec3(0, -10, 0));
    // French has no entry, so size, alignment and position all go back to the authored values and
    // do not stay at the Chinese ones.
    adjust->OnChange("French");
    EXPECT_EQ(label->FontSize(), 20);
    EXPECT_EQ(label->Alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(label->GetTransform().LocalPosition(), glm::vec3(5, 6, 0));
}

TEST_F(TextHelperTest, SecondNodeUnderAnAliasReplacesTheFirstAndDisablingForgetsIt) {
    // The object is inactive while the component gets its alias, so the alias is known by the time
    // activation registers the node.
    auto alias = [&](const std::string& name) {
        auto* go = Engine().CreateGameObject(name);
        go->SetActive(false);
        go->AddComponent<GlobalNode>()->SetAliasPath(GlobalNode::PVP_UIRoot);
        go->SetActive(true);
        return go;
    };
    auto* first = alias("First");
    EXPECT_EQ(GlobalNode::Get("PVP_UIRoot"), first);
    auto* second = alias("Second");
    // The newest node wins and the clash is logged as an error, although the first node is still
    // active.
    EXPECT_EQ(GlobalNode::Get("PVP_UIRoot"), second);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "重复命名：PVP_UIRoot"));
    // Disabling the current holder empties the alias. The first node does not get it back, so the
    // lookup gives null.
    second->SetActive(false);
    EXPECT_EQ(GlobalNode::Get("PVP_UIRoot"), nullptr);
    EXPECT_EQ(GlobalNode::Get("SwitchMode"), nullptr);
}

TEST_F(TextHelperTest, ColourIndexOutsideTheListShowsTheFirst) {
    auto* go = Rect("Badge", {10, 10});
    auto* colors = go->AddComponent<MultiColor>();
    colors->image = go->AddComponent<engine::Image>();
    colors->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    colors->SetColorIndex(2);
    EXPECT_EQ(colors->image->Color(), glm::vec4(0, 0, 1, 1));
    // Index 5 is past the three colours. The stored index itself becomes 0, not just the colour
    // shown.
    colors->SetColorIndex(5);
    EXPECT_EQ(colors->colorIndex, 0);
    EXPECT_EQ(colors->image->Color(), glm::vec4(1, 0, 0, 1));
}

TEST_F(TextHelperTest, CircleMeshesHaveTheirVertexAndTriangleCounts) {
    struct Case {
        bool fill;
        float percent;
        size_t vertices, triangles;
    };
    // A full disc is a centre plus 30 rim vertices with one triangle per segment. A ring has 30
    // vertices on each of two rims and two triangles per segment. Half a disc has the centre plus
    // 15 rim vertices, and 15 points along an open arc span only 14 triangles.
    const Case cases[] = {{true, 1, 31, 30}, {false, 1, 60, 60}, {true, 0.5f, 16, 14}};
    for (const Case& c : cases) {
        auto* go = Rect("Circle", {100, 100});
        go->AddComponent<engine::Image>();
        auto* circle = go->AddComponent<CircleImage>();
        circle->fill = c.fill;
        circle->fillPercent = c.percent;
        UIMesh mesh;
        circle->OnPopulateMesh(mesh);
        EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.fill << " " << c.percent;
        EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.fill << " " << c.percent;
        // Vertex 0 is the centre, at the pivot; the others lie on the rim at half of the 100 px
        // width.
        if (c.fill && c.percent == 1) {
            EXPECT_EQ(mesh.vertices[0].position, glm::vec2(0));
            for (size_t i = 1; i < mesh.vertices.size(); ++i)
                EXPECT_NEAR(glm::length(mesh.vertices[i].position), 50, 1e-3);
        }
    }
}

TEST_F(TextHelperTest, CircleHitsOnlyInsideItsRingWhenTheImageHasASprite) {
    auto* go = Rect("Ring", {100, 100});
    go->GetTransform().SetLocalPosition({100, 100, 0});
    auto* image = go->AddComponent<engine::Image>();
    image->SetSprite(engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4)));
    auto* ring = go->AddComponent<CircleImage>();
    ring->fill = false;
    // With the centre at (100, 100) and an outer radius of 50, the ring covers distances from 40
    // to 50. The point at 145 is 45 away, and the corner point about 69.
    ring->thickness = 10;
    UIMesh mesh;
    ring->OnPopulateMesh(mesh);
    EXPECT_TRUE(ring->IsRaycastLocationValid({145, 100}));   // on the ring
    EXPECT_FALSE(ring->IsRaycastLocationValid({100, 100}));  // the hole
    EXPECT_FALSE(ring->IsRaycastLocationValid({149, 149}));  // the corner, outside the circle
}

TEST_F(TextHelperTest, DelayedDestroyRaisesItsEventOnceTheDelayHasPassed) {
    auto* go = Engine().CreateGameObject("Effect");
    auto* delay = go->AddComponent<DelayDestory>();
    int raised = 0;
    delay->OnBeforeDestroy.AddListener([&] { ++raised; });
    // The reference turns null once the object is destroyed, so the test can ask about it at the
    // end without touching the raw pointer.
    engine::Ref<engine::GameObject> effect = go;
    StepSeconds(3.9);
    EXPECT_EQ(raised, 0);
    // Called at 3.9 s, this puts the deadline at 4.9 s: nothing at 4.8, the event by 5.0. Counted
    // from creation, a delay of 1 would already have run out.
    delay->SetDelayTime(1);  // the deadline moves to now + 1
    StepSeconds(0.9);
    EXPECT_EQ(raised, 0);
    StepSeconds(0.2);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(effect.IsNull());
}

TEST_F(TextHelperTest, ScreenPointsMapIntoTheRectangle) {
    auto* go = Rect("Box", {100, 50});
    go->GetTransform().SetLocalPosition({200, 100, 0});
    auto* rect = &engine::EnsureRectTransform(*go);
    // The result is the offset from the centred pivot: (210 - 200, 90 - 100).
    EXPECT_EQ(UIUtilExt::ScreenPosToLocalPos(rect, {210, 90}), glm::vec3(10, -10, 0));
    EXPECT_EQ(UIUtilExt::ScreenPosToLocalPos(nullptr, {210, 90}), glm::vec3(0));
    // The box spans x 150 to 250 and y 75 to 125. The point's z of 7 plays no part.
    EXPECT_TRUE(UIUtilExt::RectangleContainsScreenPoint(rect, {249, 124, 7}));
    EXPECT_FALSE(UIUtilExt::RectangleContainsScreenPoint(rect, {251, 100, 0}));
}

}  // namespace

namespace {

TEST_F(TextHelperTest, CullingMaskBitsFollowTheLayerModulo32) {
    auto* camera = Engine().CreateGameObject("Camera")->AddComponent<engine::Camera>();
    camera->SetCullingMask(0);
    struct Case {
        bool add;
        int32_t layer;
        uint32_t mask;
    };
    // The rows build on each other because one camera keeps its mask throughout, so their order
    // matters. Layer 63 clears bit 31, as 63 mod 32 is 31.
    const Case cases[] = {{true, 5, 1u << 5},
                          {true, 5, 1u << 5},   // already set
                          {true, 37, 1u << 5},  // 37 mod 32
                          {true, 31, (1u << 5) | (1u << 31)},
                          {false, 5, 1u << 31},
                          {false, 5, 1u << 31},  // already clear
                          {false, 63, 0}};
    for (const Case& c : cases) {
        c.add ? UIUtilExt::AddCameraCullingMask(camera, c.layer)
              : UIUtilExt::ReduceCameraCullingMask(camera, c.layer);
        EXPECT_EQ(camera->CullingMask(), c.mask) << (c.add ? "add " : "reduce ") << c.layer;
    }
    UIUtilExt::AddCameraCullingMask(nullptr, 3);  // no camera: nothing
    UIUtilExt::ReduceCameraCullingMask(nullptr, 3);
}

TEST_F(TextHelperTest, SizeFitterFollowsTheTextWithinItsLimits) {
    auto* label = Label("A fairly long line of text for the fitter", 20);
    auto* fitter = label->GetGameObject().AddComponent<CustomContentSizeFitter>();
    fitter->maxWidth = 200;
    fitter->minHeight = 60;
    Step();
    const glm::vec2 preferred = label->PreferredSize();
    // These two checks make sure that the limits have work to do: the text is wider than the
    // maximum and lower than the minimum height.
    ASSERT_GT(preferred.x, 200);
    ASSERT_LT(preferred.y, 60);
    EXPECT_EQ(label->GetRectTransform().SizeDelta(), glm::vec2(200, 60));
    // The helper had put the anchors at the corner; the fitter has moved them to the centre.
    EXPECT_EQ(label->GetRectTransform().AnchorMin(), glm::vec2(0.5f));
    label->SetText("Hi");
    // Runs the horizontal pass alone, so only the width is checked. The short text is under the
    // maximum and gets its preferred width.
    fitter->SetLayoutHorizontal();
    EXPECT_FLOAT_EQ(label->GetRectTransform().SizeDelta().x, label->PreferredSize().x);
}

}  // namespace

namespace {

TEST_F(TextHelperTest, BubbleShrinksItsFontToTheLineLimitAndWrapsTheText) {
    auto* bubble = Rect("Bubble", {10, 10});
    auto* inner = Engine().CreateGameObject("Text");
    inner->GetTransform().SetParent(&bubble->GetTransform(), false);
    // Stretched over the bubble with no margin, so the text always wraps within the bubble's
    // current size.
    engine::EnsureRectTransform(*inner).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = inner->AddComponent<engine::Text>();
    text->SetText("one two three four five six seven eight nine ten eleven twelve");
    text->SetFontSize(30);
    bubble->SetActive(false);  // the settings are in place before it wakes
    auto* adapt = bubble->AddComponent<UITextMeshAdapt>();
    adapt->MaxSize = {300, 0};  // height: the screen's
    adapt->MaxLineCount = 2;
    adapt->MinFontSize = 8;
    adapt->MinSize = {0, 100};
    bubble->SetActive(true);
    adapt->CalculateTextSize();
    // At size 30 the text needs more than two lines at a width of 300, so the font has to come
    // down from there.
    EXPECT_LT(text->FontSize(), 30);
    const engine::TextLayout fitted = text->Layout();  // in the fitted bubble
    EXPECT_LE(fitted.lineCount, 2);
    const glm::vec2 size = engine::EnsureRectTransform(*bubble).SizeDelta();
    EXPECT_EQ(size.x, 300);  // wrapped: the width it was wrapped in
    EXPECT_EQ(size.y, 100);  // raised to the minimum height
    text->SetText("Hi");
    // With the minimum gone, the short text sets the bubble's size itself, rounded up to whole
    // units.
    adapt->MinSize = {0, 0};
    adapt->CalculateTextSize();
    EXPECT_EQ(engine::EnsureRectTransform(*bubble).SizeDelta(), glm::ceil(text->Layout().size));
}

}  // namespace

namespace {

TEST_F(TextHelperTest, TemplateNamesItsObjectUnderTheAuthoredAlias) {
    // Both sets of component types are registered first, since the template below names GlobalNode
    // by its type.
    engine::RegisterUiComponents();
    RegisterUIComponents();
    std::string error;
    auto* root = engine::ObjectTemplate::Instantiate(
        nlohmann::json::parse(R"({"name": "Book", "children": [{"name": "Close",
            "components": [{"type": "GlobalNode", "fields": {"_aliasPath": "FirstBook_CloseAnchor"}}]}]})"),
        nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    // Instantiating is enough to register the alias: the lookup gives the child that carries the
    // component, not the template's root.
    EXPECT_EQ(GlobalNode::Get(GlobalNode::FirstBook_CloseAnchor),
              &root->GetTransform().Find("Close")->GetGameObject());
    EXPECT_EQ(GlobalNode::Get(""), nullptr);
}

}  // namespace
