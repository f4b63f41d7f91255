// Screen adaptation against the device's screen size and safe area.
#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "ui/AdjustFullScreenCommon.h"
#include "ui/AdjustManager.h"
#include "ui/AdjustScreenScale.h"
#include "ui/SafeArea.h"
#include "ui/UIPanelEnum.h"
#include "ui/UIPanelPath.h"

using namespace dh;
using engine::Device;

namespace {

class AdjustTest : public dh::test::EngineFixture {
  protected:
    // A root canvas "Canvas" with a scaler for a 1080 x 1920 reference.
    void MakeCanvas() {
        canvas = Engine().CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>()->SetReferenceResolution({1080, 1920});
    }
    engine::GameObject* Child(const std::string& name) {
        auto* go = Engine().CreateGameObject(name);
        go->GetTransform().SetParent(&canvas->GetTransform(), false);
        engine::EnsureRectTransform(*go);
        return go;
    }
    engine::RectTransform& Rect(engine::GameObject* go) { return engine::EnsureRectTransform(*go); }

    // Null until MakeCanvas has run. Child dereferences it, so a test calls MakeCanvas before it
    // adds children.
    engine::GameObject* canvas = nullptr;
};

// Width over height is 0.5625, 0.75 and about 1.78 in the three cases. Only the middle one counts
// as wide, so a landscape screen does not qualify merely by having the largest ratio. The other
// two screen types match in none of the cases.
TEST_F(AdjustTest, ScreenClassesFollowTheDeviceScreen) {
    struct Case {
        int w, h;
        bool wide;
    };
    for (const Case c :
         {Case{1080, 1920, false}, Case{1536, 2048, true}, Case{1920, 1080, false}}) {
        Device::SetScreenSize(c.w, c.h);
        EXPECT_EQ(AdjustManager::Instance().IsWideScreen(), c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(AdjustManager::Instance().Matches(ScreenType::WideScreen), c.wide);
        EXPECT_FALSE(AdjustManager::Instance().Matches(ScreenType::NormalScreen));
        EXPECT_FALSE(AdjustManager::Instance().Matches(ScreenType::FullScreen));
    }
}

TEST_F(AdjustTest, ScaleRatioIsKeptUntilReset) {
    MakeCanvas();
    Device::SetScreenSize(1536, 2048);  // 0.75 against 0.5625
    auto& adjust = AdjustManager::Instance();
    EXPECT_NEAR(adjust.AdjustScaleX(), 0.75f / 0.5625f, 1e-5);
    // The screen is back at the reference ratio, yet the value of about 1.333 from the first read
    // has to remain. Only the reset lets the next read compute 0.5625 / 0.5625 = 1.
    Device::SetScreenSize(1080, 1920);
    EXPECT_NEAR(adjust.AdjustScaleX(), 0.75f / 0.5625f, 1e-5);
    adjust.ResetAdjustScaleX();
    EXPECT_NEAR(adjust.AdjustScaleX(), 1.0f, 1e-5);
}

// The end of the path decides: when it ends in _PC, the marker is dropped from the folder name as
// well. A path with the marker in a folder only comes back unchanged.
TEST_F(AdjustTest, PrefabPathDropsThePcVariant) {
    auto& adjust = AdjustManager::Instance();
    EXPECT_EQ(adjust.GetPrefabPath("Prefabs/Item/Shop_PC"), "Prefabs/Item/Shop");
    EXPECT_EQ(adjust.GetPrefabPath("Prefabs/A_PC/Shop_PC"), "Prefabs/A/Shop");
    EXPECT_EQ(adjust.GetPrefabPath("Prefabs/A_PC/Shop"), "Prefabs/A_PC/Shop");
    EXPECT_EQ(UIPanelPath::Get(UIPanelEnum::PurchaseCandyBuyPanel),
              "Prefabs/PurchaseCandyBuyPanel/PurchaseCandyBuyPanel");
}

TEST_F(AdjustTest, ScreenScaleIsClampedAndFilteredChildrenKeepTheirSize) {
    MakeCanvas();
    struct Case {
        int w, h;  // against the 0.5625 reference
        float scale;
    };
    // 0.421875 / 0.5625 = 0.75 -> min; 0.675 / 0.5625 = 1.2 -> max; 0.5 / 0.5625 inside.
    for (const Case c :
         {Case{810, 1920, 0.8f}, Case{1296, 1920, 1.0f}, Case{960, 1920, 0.5f / 0.5625f}}) {
        Device::SetScreenSize(c.w, c.h);
        // The ratio is kept between reads, so each case first drops the one computed for the
        // previous screen.
        AdjustManager::Instance().ResetAdjustScaleX();
        auto* go = Child("Scaled");
        auto* keep = Child("Keep");
        auto* scale = go->AddComponent<AdjustScreenScale>();
        scale->filterOut = {keep};
        int updates = 0;
        // Added before the first frame, because the component scales when it starts, inside Step.
        // A later listener would miss that run and the count would stay 0.
        scale->OnUpdateScale.AddListener([&] { ++updates; });
        Step();  // starts: scales once
        EXPECT_NEAR(go->GetTransform().LocalScale().x, c.scale, 1e-5) << c.w;
        // Keep hangs from the canvas beside Scaled, so this checks the reciprocal written to its
        // own scale: 0.8 gives 1.25.
        EXPECT_NEAR(keep->GetTransform().LocalScale().x, 1 / c.scale, 1e-5) << c.w;
        EXPECT_EQ(updates, 1);
    }
}

// The screen ratio 0.421875 over 0.5625 is 0.75, which the lower limit raises to 0.8 on the axes
// that are not flagged. UpdateScale is called directly, so no frame is needed.
TEST_F(AdjustTest, FlaggedAxesKeepTheirScale) {
    MakeCanvas();
    Device::SetScreenSize(810, 1920);
    auto* scale = Child("Scaled")->AddComponent<AdjustScreenScale>();
    scale->axis = {false, true, false};
    scale->UpdateScale();
    const glm::vec3 s = scale->GetTransform().LocalScale();
    EXPECT_NEAR(s.x, 0.8f, 1e-5);
    EXPECT_NEAR(s.y, 1.0f, 1e-5);
    EXPECT_NEAR(s.z, 0.8f, 1e-5);
    // By now x and z stand at 0.8. Expecting 1 on all three axes shows that the scale is written
    // anew and not just left as the last run had it.
    scale->axis = {true};
    scale->UpdateScale();
    EXPECT_EQ(scale->GetTransform().LocalScale(), glm::vec3(1));
}

// Runs four rules in one pass: one that adds to a size, one that sets it outright, one for another
// screen type and one without targets. The last two must leave no trace and must not stop the
// others.
TEST_F(AdjustTest, WideScreenRulesResizeMoveAndScaleTheirTargets) {
    MakeCanvas();
    Device::SetScreenSize(1536, 2048);
    auto* top = Child("Top");
    Rect(top).SetLayout({0, 1}, {1, 1}, {0, 200}, {0, -100});
    auto* icon = Child("Icon");
    Rect(icon).SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {10, 10});
    auto* untouched = Child("Untouched");

    auto* adjust = Child("Panel")->AddComponent<AdjustFullScreenCommon>();
    AdjustCommponent grow;
    grow.screenType = ScreenType::WideScreen;
    grow.Targets = {{top}};
    // Adds 50 on the Y axis only: the height goes from 200 to 250 and the width delta stays 0.
    grow.SizeCom = {true, false, {{true, AxisType::Y, {0.5f, 1}, 50, {}}}};
    grow.postionCom = {true, false, true, {0, -20}};
    AdjustCommponent icons;
    icons.screenType = ScreenType::WideScreen;
    icons.Targets = {{icon}};
    // Here the size is replaced, not added to: 100 x 100 becomes 80 x 60.
    icons.SizeCom = {true, false, {{false, AxisType::A, {0.5f, 0.5f}, 0, {80, 60}}}};
    icons.postionCom = {true, false, false, {0, 0}};  // zero: stays
    icons.scaleCom = {true, false, {1.2f, 1.2f, 1}};
    AdjustCommponent normalOnly;  // never matches
    // Keeps its default screen type, which is not the wide one, so the scale of 3 must never reach
    // the target.
    normalOnly.Targets = {{untouched}};
    normalOnly.scaleCom = {true, false, {3, 3, 3}};
    AdjustCommponent missing;  // no target list: skipped
    missing.screenType = ScreenType::WideScreen;
    missing.scaleCom = {true, false, {3, 3, 3}};
    adjust->AdjustComs = {grow, icons, normalOnly, missing};
    adjust->ScreenOperate();

    EXPECT_EQ(Rect(top).SizeDelta(), glm::vec2(0, 250));
    EXPECT_EQ(Rect(top).Pivot(), glm::vec2(0.5f, 1));
    // The pivot moved to the top edge without moving the bar (anchored y -100 -> 0), then -20.
    EXPECT_EQ(Rect(top).AnchoredPosition(), glm::vec2(0, -20));
    EXPECT_EQ(Rect(icon).SizeDelta(), glm::vec2(80, 60));
    EXPECT_EQ(Rect(icon).AnchoredPosition(), glm::vec2(10, 10));
    EXPECT_EQ(icon->GetTransform().LocalScale(), glm::vec3(1.2f, 1.2f, 1));
    EXPECT_EQ(untouched->GetTransform().LocalScale(), glm::vec3(1));

    Device::SetScreenSize(1080, 1920);  // not wide: a new run of the rules changes nothing
    adjust->ScreenOperate();
    // The size rule adds, so a second run that still matched would give 300. The value of 250 also
    // shows that leaving the wide class does not undo earlier changes.
    EXPECT_EQ(Rect(top).SizeDelta(), glm::vec2(0, 250));
}

// Adds a panel with a nested background to the canvas scene. The screen size and safe area must be
// set before Panel is called, because the component reads them when it wakes.
class SafeAreaTest : public AdjustTest {
  protected:
    // A full-screen panel and a background inside it.
    SafeArea* Panel(bool ignoreBottom) {
        panel = Child("SafePanel");
        Rect(panel).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
        background = Child("Background");
        background->GetTransform().SetParent(&panel->GetTransform(), false);
        Rect(background).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
        panel->SetActive(false);  // authored fields are in place before it wakes
        auto* safe = panel->AddComponent<SafeArea>();
        safe->ignoreBottomSafeArea = ignoreBottom;
        safe->targetList = {background};
        // Waking applies the safe area at once: the tests check the anchors right after Panel
        // returns, without stepping a frame.
        panel->SetActive(true);
        return safe;
    }
    engine::GameObject* panel = nullptr;
    engine::GameObject* background = nullptr;
};

// The panel's anchors are the safe area over the screen: 100 / 2000 = 0.05 and 1900 / 2000 = 0.95.
TEST_F(SafeAreaTest, PanelFollowsTheSafeAreaAndTargetsCoverTheScreen) {
    MakeCanvas();
    Device::SetScreenSize(1000, 2000);
    Device::SetSafeArea({0, 100, 1000, 1800});  // 100 px insets top and bottom
    Panel(false);
    EXPECT_EQ(Rect(panel).AnchorMin(), glm::vec2(0, 0.05f));
    EXPECT_EQ(Rect(panel).AnchorMax(), glm::vec2(1, 0.95f));
    // The background is anchored inside the panel, which is 1800 px high, so reaching 100 px
    // beyond it takes 100 / 1800 of the panel's height at each end. That brings it back to 0 and
    // 2000 on the screen.
    EXPECT_EQ(Rect(background).AnchorMin(), glm::vec2(0, -100.0f / 1800));
    EXPECT_EQ(Rect(background).AnchorMax(), glm::vec2(1, 100.0f / 1800 + 1));
    // Equals both insets together, while OffsetY is a single inset and OffsetYPercent is that
    // inset over the screen height, 100 / 2000.
    EXPECT_FLOAT_EQ(SafeArea::topOffset(), 200);
    EXPECT_FLOAT_EQ(SafeArea::OffsetY(), 100);
    EXPECT_FLOAT_EQ(SafeArea::OffsetYPercent(), 0.05f);
}

TEST_F(SafeAreaTest, BottomEdgeStaysByDefault) {
    MakeCanvas();
    Device::SetScreenSize(1000, 2000);
    Device::SetSafeArea({50, 100, 900, 1800});
    Panel(true);
    // The whole lower-left anchor stays at zero, x included, although the safe area starts 50 px
    // from the left. The upper-right one still follows it: 950 / 1000 and 1900 / 2000.
    EXPECT_EQ(Rect(panel).AnchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(Rect(panel).AnchorMax(), glm::vec2(0.95f, 0.95f));
}

}  // namespace
