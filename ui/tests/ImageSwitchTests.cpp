// Picture switchers and the invisible click blocker.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiRenderer.h"
#include "ui/EmptyRaycast.h"
#include "ui/MultiImage.h"
#include "ui/tests/PointerFixture.h"

using namespace dh;

namespace {

class ImageSwitchTest : public dh::test::PointerFixture {
  protected:
    // Makes a picture of a given size; the sizes differ so that the native size shows which
    // picture is in use.
    std::shared_ptr<engine::Sprite> Picture(int w, int h) {
        return engine::Sprite::Create(std::make_shared<engine::Texture2D>(w, h));
    }
};

TEST_F(ImageSwitchTest, IndexOutsideThePicturesShowsTheFirstAtItsNativeSize) {
    auto* go = Box(canvas, "Icon", 0, 0, 10, 10);
    auto* multi = go->AddComponent<MultiImage>();
    multi->target = go->GetComponent<engine::Image>();
    multi->image = {Picture(16, 16), Picture(32, 8)};
    multi->setNativeSize = true;
    multi->SetImageIndex(1);
    EXPECT_EQ(multi->target->GetSprite(), multi->image[1]);
    EXPECT_EQ(multi->target->GetRectTransform().SizeDelta(), glm::vec2(32, 8));
    // Beyond the two pictures, the setter falls back to index 0 and stores it, while GetSprite
    // below returns null for such an index.
    multi->SetImageIndex(7);
    EXPECT_EQ(multi->imageIndex, 0);
    EXPECT_EQ(multi->target->GetSprite(), multi->image[0]);
    EXPECT_EQ(multi->GetSprite(2), nullptr);
    multi->Clear();
    EXPECT_EQ(multi->target->GetSprite(), nullptr);

    auto* own = Box(canvas, "Own", 0, 0, 10, 10)->AddComponent<UIMultiImage>();
    own->ImageList = {Picture(4, 4)};
    // A negative index falls back to the first picture too. This component is given no target and
    // changes the image on its own object.
    own->SetImageIndex(-1);
    EXPECT_EQ(own->GetGameObject().GetComponent<engine::Image>()->GetSprite(), own->ImageList[0]);
}

// The first click proves that the button can be hit at this point, so the unchanged count at the
// end can only come from the blocker.
TEST_F(ImageSwitchTest, EmptyRaycastDrawsNothingButBlocksClicksBelow) {
    auto* button = Box(canvas, "Button", 0, 0, 200, 200);
    button->GetComponent<engine::Image>()->SetColor({1, 0, 0, 1});
    int clicks = 0;
    button->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    Click({50, 50});
    EXPECT_EQ(clicks, 1);

    // Read after the first click, so a tint that the click leaves on the button is part of the
    // reference.
    const uint32_t shown = engine::UiRenderer::RenderScreen().GetPixel(50, 50);
    auto* blocker = Engine().CreateGameObject("Blocker");
    blocker->GetTransform().SetParent(&canvas->GetTransform(), false);
    // Stretched over the whole canvas and created after the button, so it lies in front of it.
    engine::EnsureRectTransform(*blocker).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
    blocker->AddComponent<EmptyRaycast>();
    const engine::Texture2D frame = engine::UiRenderer::RenderScreen();
    EXPECT_EQ(frame.GetPixel(50, 50), shown);  // the (tinted) red button still shows
    EXPECT_EQ(shown & 0x00FFFF00u, 0u);        // red: no green or blue
    Click({50, 50});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
