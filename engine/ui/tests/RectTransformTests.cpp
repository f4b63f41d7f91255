// Rectangle transforms, canvas layout on the screen, the canvas scaler and draw order.
#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/tests/UiTestScene.h"

using namespace dh::engine;
using dh::test::MakeCanvas;
using dh::test::MakeRect;
using dh::test::Near;

// Checks how anchors, pivot, size delta and anchored position become world corners, and how canvas
// scaling and sorting act on the result. The fixture sets a 400x800 screen before each test body,
// so expected corners can be written as plain pixel numbers. Tests place rectangles under a root
// canvas and read them back through GetWorldCorners, where index 0 is the lower-left corner, index
// 2 the upper-right, and y grows upwards. A test that changes the screen or adds a scaler after
// the canvas exists calls ApplyScreenLayout before it reads corners.
class RectTransformTest : public dh::test::EngineFixture {
  protected:
    RectTransformTest() { Device::SetScreenSize(400, 800); }
};

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInPixels) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto corners = EnsureRectTransform(canvas->GetGameObject()).GetWorldCorners();
    EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(0, 0));
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(400, 800));
}

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = Engine().CreateGameObject("Box");
    go->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto& rect = EnsureRectTransform(*go);
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored, lowerLeft, upperRight;
    };
    // The size is the anchor span plus sizeDelta, and the pivot point sits at the anchored offset
    // from the anchors. In the last case the anchors meet at (400, 800), so the pivot is at (395,
    // 795); being the top-right corner, it leaves (315, 755) after subtracting 80x40. In the
    // second case the span is 400x400, and -20 on each axis takes 10 from every side.
    const Case cases[] = {
        // centred 100x50 box at the middle of the screen
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {150, 375}, {250, 425}},
        // stretched over the lower half, inset 10 on each side
        {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10}, {390, 390}},
        // pinned to the top-right corner by its own top-right pivot
        {{1, 1}, {1, 1}, {1, 1}, {80, 40}, {-5, -5}, {315, 755}, {395, 795}},
    };
    for (const auto& c : cases) {
        // One rectangle serves all the cases, so each sets the pivot and all four layout values; a
        // value left out would carry over from the case before.
        rect.SetPivot(c.pivot);
        rect.SetLayout(c.anchorMin, c.anchorMax, c.sizeDelta, c.anchored);
        const auto corners = rect.GetWorldCorners();
        EXPECT_EQ(glm::vec2(corners[0]), c.lowerLeft);
        EXPECT_EQ(glm::vec2(corners[2]), c.upperRight);
        EXPECT_EQ(rect.AnchoredPosition(), c.anchored);
    }
}

TEST_F(RectTransformTest, OffsetsMoveTheCornersRelativeToTheAnchors) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = Engine().CreateGameObject("Panel");
    go->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto& rect = EnsureRectTransform(*go);
    // The off-centre pivot splits the size unevenly, so a mix-up between the two offsets would
    // show. The layout below starts with offsets of (12 - 15, -7 - 14) = (-3, -21) and (12 + 35,
    // -7 + 6) = (47, -1), which gives the zeroing calls something to change.
    rect.SetPivot({0.3f, 0.7f});
    rect.SetLayout({0, 0}, {1, 1}, {50, 20}, {12, -7});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    // Pivots of 0.3 and 0.7 have no exact float form, so results are compared with a tolerance
    // here.
    EXPECT_TRUE(Near(rect.SizeDelta(), glm::vec2(0, 0)));
    const auto corners = rect.GetWorldCorners();
    EXPECT_TRUE(Near(glm::vec2(corners[0]), glm::vec2(0, 0)));
    EXPECT_TRUE(Near(glm::vec2(corners[2]), glm::vec2(400, 800)));
    // With full-stretch anchors the offsets are plain insets: the upper-right corner lands at (400
    // - 30, 800 - 40) = (370, 760).
    rect.SetOffsetMin({10, 20});
    rect.SetOffsetMax({-30, -40});
    EXPECT_TRUE(Near(rect.OffsetMin(), glm::vec2(10, 20)));
    EXPECT_TRUE(Near(glm::vec2(rect.GetWorldCorners()[2]), glm::vec2(370, 760)));
}

TEST_F(RectTransformTest, ChildrenKeepTheirAnchoredPlaceWhenTheScreenChanges) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = Engine().CreateGameObject("TopBar");
    go->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto& bar = EnsureRectTransform(*go);
    bar.SetPivot({0.5f, 1});
    // Anchored to the whole top edge with the pivot at the top: the width follows the canvas while
    // the height stays 100. On the 1000x500 screen the bar therefore spans y 400 to 500.
    bar.SetLayout({0, 1}, {1, 1}, {0, 100}, {0, 0});
    Device::SetScreenSize(1000, 500);
    canvas->ApplyScreenLayout();
    const auto corners = bar.GetWorldCorners();
    EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(0, 400));
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(1000, 500));
}

TEST_F(RectTransformTest, ScalerFollowsTheReferenceResolution) {
    // This scaler belongs to no object or canvas; ComputeScaleFactor gets the screen size as an
    // argument, so the formula is tested alone.
    CanvasScaler scaler;
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1080, 1920});
    struct Case {
        glm::vec2 screen;
        CanvasScaler::ScreenMatchMode mode;
        float match, factor;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // The factor comes from the ratios of screen to reference. For 2160x960 these are 2 in width
    // and 0.5 in height: a match of 0.5 gives their geometric mean, 1, where a plain average would
    // give 1.25. Expand takes the smaller ratio and Shrink the larger, and a match of 0 or 1 picks
    // width or height alone.
    const Case cases[] = {
        {{540, 960}, M::MatchWidthOrHeight, 0, 0.5f},
        {{1080, 960}, M::MatchWidthOrHeight, 0, 1},
        {{1080, 960}, M::MatchWidthOrHeight, 1, 0.5f},
        {{2160, 960}, M::MatchWidthOrHeight, 0.5f, 1},
        {{2160, 960}, M::Expand, 0, 0.5f},
        {{2160, 960}, M::Shrink, 0, 2},
    };
    for (const auto& c : cases) {
        scaler.SetMatchMode(c.mode);
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(c.screen), c.factor)
            << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(RectTransformTest, ScaledCanvasHasTheReferenceSizeInItsUnits) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({200, 400});
    canvas->ApplyScreenLayout();
    // Both ratios are 2 (400/200 and 800/400), so the box at (50, 100) sized 100x200 in canvas
    // units covers (100, 200) to (300, 600) in pixels.
    auto* box = MakeRect(canvas->GetTransform(), "Box", 50, 100, 100, 200);
    EXPECT_EQ(EnsureRectTransform(canvas->GetGameObject()).GetRect().Size(), glm::vec2(200, 400));
    const auto corners = EnsureRectTransform(*box).GetWorldCorners();
    EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(100, 200));
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(300, 600));
}

TEST_F(RectTransformTest, BatchesDrawBySortingOrderAndNestedOverridesFormTheirOwn) {
    Canvas* low = MakeCanvas("Low", 5);
    Canvas* high = MakeCanvas("High", 1);
    auto* a = MakeRect(low->GetTransform(), "A", 0, 0, 10, 10)->AddComponent<Image>();
    auto* b = MakeRect(high->GetTransform(), "B", 0, 0, 10, 10)->AddComponent<Image>();
    auto* nestedGo = MakeRect(high->GetTransform(), "Nested", 0, 0, 10, 10);
    auto* nested = nestedGo->AddComponent<Canvas>();
    auto* c = MakeRect(nestedGo->GetTransform(), "C", 0, 0, 10, 10)->AddComponent<Image>();
    auto* d = MakeRect(high->GetTransform(), "D", 0, 0, 10, 10)->AddComponent<Image>();
    // The canvas with order 1 draws before the one with order 5, although it was created later.
    // Without an override the nested canvas keeps its place among its siblings, so C comes between
    // B and D.
    EXPECT_EQ(Canvas::AllGraphicsInDrawOrder(), (std::vector<Graphic*>{b, c, d, a}));
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(9);
    // With the override on, order 9 takes C out of its parent's batch and puts it after A, whose
    // canvas has order 5.
    EXPECT_EQ(Canvas::AllGraphicsInDrawOrder(), (std::vector<Graphic*>{b, d, a, c}));
    nestedGo->SetActive(false);
    EXPECT_EQ(Canvas::AllGraphicsInDrawOrder(), (std::vector<Graphic*>{b, d, a}));
}
