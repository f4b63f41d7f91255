// Texture pixels: formats, writes outside the texture, clamped and bilinear reads.
#include <gtest/gtest.h>

#include "engine/net/Texture2D.h"

using namespace dh::engine;

TEST(Texture2DTest, Rgb24KeepsItsPixelsOpaque) {
    Texture2D rgb(2, 2, TextureFormat::RGB24);
    // A new pixel is black, and as RGB24 stores no alpha it reads as FF.
    EXPECT_EQ(rgb.GetPixel(1, 1), 0x000000FFu);
    rgb.SetPixel(0, 0, 0x11223300u);
    // The alpha of 00 is dropped for RGB24, while the RGBA texture below keeps it.
    EXPECT_EQ(rgb.GetPixel(0, 0), 0x112233FFu);
    Texture2D rgba(2, 2);
    rgba.SetPixel(0, 0, 0x11223300u);
    EXPECT_EQ(rgba.GetPixel(0, 0), 0x11223300u);
    rgba.SetPixel(5, 0, 0xFFFFFFFFu);  // outside: ignored
    EXPECT_EQ(rgba.GetPixel(5, 0), 0u);
}

TEST(Texture2DTest, NegativeSidesMakeAnEmptyTexture) {
    Texture2D empty(-3, 4);
    // One negative side is enough: the height of 4 still leaves no pixels.
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_TRUE(empty.Pixels().empty());
    EXPECT_EQ(empty.GetPixelColor(0, 0), glm::vec4(0));
    EXPECT_EQ(empty.GetPixelBilinear(0.5f, 0.5f), glm::vec4(0));
}

TEST(Texture2DTest, BilinearSamplesBlendNeighboursAndClampAtTheEdges) {
    Texture2D tex(2, 1);
    tex.SetPixel(0, 0, 0x000000FFu);
    tex.SetPixel(1, 0, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(tex.GetPixelBilinear(0.25f, 0.5f).r, 0.0f);  // the first pixel's centre
    // The centres lie at 0.25 and 0.75, so 0.5 mixes both pixels equally.
    EXPECT_FLOAT_EQ(tex.GetPixelBilinear(0.5f, 0.5f).r, 0.5f);
    EXPECT_FLOAT_EQ(tex.GetPixelBilinear(1.0f, 0.5f).r, 1.0f);  // clamped past the last centre
    // Clamped to pixel (0, 0), unlike GetPixel, which gives 0 outside.
    EXPECT_FLOAT_EQ(tex.GetPixelColor(-4, 9).a, 1.0f);
}
