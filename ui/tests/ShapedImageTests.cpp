// Images that shape their own geometry, as the renderer draws them and the event system hits
// them: a circle, a flipped image and a sliced bar cut at its fill.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiRenderer.h"
#include "ui/CircleImage.h"
#include "ui/Image2.h"
#include "ui/SlicedFilledImage.h"
#include "ui/tests/PointerFixture.h"

namespace dh::test {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu, kBlack = 0x000000FFu;

// A texture whose left half is red and right half blue.
std::shared_ptr<engine::Texture2D> RedBlue(int w, int h) {
    auto tex = std::make_shared<engine::Texture2D>(w, h);
    auto& p = tex->Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 4];
            const bool left = x < w / 2;
            px[0] = left ? 255 : 0;
            px[1] = 0;
            px[2] = left ? 0 : 255;
            px[3] = 255;
        }
    return tex;
}

class ShapedImageTest : public PointerFixture {
  protected:
    // A 100 x 100 object centred at (50, 50) with a centred pivot.
    engine::GameObject* Centred(const std::string& name) {
        auto* go = Engine().CreateGameObject(name);
        go->GetTransform().SetParent(&canvas->GetTransform(), false);
        auto& rect = engine::EnsureRectTransform(*go);
        rect.SetLayout({0, 0}, {0, 0}, {100, 100}, {50, 50});
        return go;
    }
    engine::Texture2D Frame() { return engine::UiRenderer::RenderScreen(); }
};

TEST_F(ShapedImageTest, ACircleImageIsDrawnAndHitAsItsDisc) {
    auto* go = Centred("Circle");
    auto* image = go->AddComponent<engine::Image>();
    image->SetColor({1, 0, 0, 1});
    image->SetSprite(engine::Sprite::Create(RedBlue(2, 2)));
    image->GetSprite()->texture->Pixels().assign(16, 255);  // white: the colour shows
    go->AddComponent<CircleImage>();
    int clicks = 0;
    go->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    const auto frame = Frame();
    EXPECT_EQ(frame.GetPixel(50, 50), kRed);
    EXPECT_EQ(frame.GetPixel(50, 96), kRed);
    EXPECT_EQ(frame.GetPixel(3, 3), kBlack);  // inside the rectangle, outside the disc
    EXPECT_EQ(frame.GetPixel(96, 96), kBlack);
    Click({4, 4});
    EXPECT_EQ(clicks, 0);
    Click({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ShapedImageTest, AFlippedImageIsDrawnMirrored) {
    auto* go = Centred("Flipped");
    auto* image = go->AddComponent<Image2>();
    image->SetSprite(engine::Sprite::Create(RedBlue(2, 1)));
    EXPECT_EQ(Frame().GetPixel(25, 50), kRed);
    image->SetFlipHorizontal(true);
    const auto flipped = Frame();
    EXPECT_EQ(flipped.GetPixel(25, 50), kBlue);
    EXPECT_EQ(flipped.GetPixel(75, 50), kRed);
}

TEST_F(ShapedImageTest, ASlicedFilledBarDrawsAndTakesHitsOnlyOnItsFilledPart) {
    auto* go = Box(canvas, "Track", 0, 100, 200, 40);
    go->GetComponent<engine::Image>()->SetColor({0, 0, 0, 0});
    auto* barObject = Box(canvas, "Bar", 0, 0, 200, 40);
    Engine().Destroy(barObject->GetComponent<engine::Image>());
    Step();
    auto* bar = barObject->AddComponent<SlicedFilledImage>();
    bar->m_Sprite = engine::Sprite::Create(RedBlue(30, 30), glm::vec4(10));
    bar->m_FillAmount = 0.5f;
    int clicks = 0;
    barObject->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    const auto frame = Frame();
    EXPECT_EQ(frame.GetPixel(2, 20), kRed);      // the left border
    EXPECT_EQ(frame.GetPixel(98, 20), kRed);     // the cut centre keeps its (left) texture part
    EXPECT_EQ(frame.GetPixel(102, 20), kBlack);  // past the fill
    EXPECT_EQ(frame.GetPixel(197, 20), kBlack);  // no right border while cut
    Click({150, 20});
    EXPECT_EQ(clicks, 0);
    Click({50, 20});
    EXPECT_EQ(clicks, 1);
    bar->m_FillAmount = 1;
    const uint32_t right = Frame().GetPixel(197, 20);  // the whole bar: the right border shows
    EXPECT_EQ(right >> 24, 0u);                        // (tinted by the selected button)
    EXPECT_GT((right >> 8) & 0xFFu, 200u);
}

}  // namespace
}  // namespace dh::test
