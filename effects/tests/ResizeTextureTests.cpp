// ResizeTexture: result sizes, the pixels of each filter, and the inputs it refuses.
#include <gtest/gtest.h>

#include "effects/CapturePng.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

using engine::Texture2D;
using Mode = CapturePng::ImageFilterMode;

// Red = x * 40, green = y * 40: each filter's blend shows in the channels.
Texture2D Gradient(int w, int h, engine::TextureFormat format = engine::TextureFormat::RGBA32) {
    // Channels stay within a byte up to index 6, where 6 * 40 = 240. Wider sources wrap around,
    // which does not matter where a test reads only the sizes.
    Texture2D tex(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex.SetPixel(x, y, (uint32_t(x * 40) << 24) | (uint32_t(y * 40) << 16) | 0xFF);
    return tex;
}

// Drops blue and alpha and leaves 0xRRGG, so one number states both coordinates' blends.
uint32_t RedGreen(const Texture2D& tex, int x, int y) {
    return tex.GetPixel(x, y) >> 16;
}

using ResizeTextureTest = EngineFixture;

// The two overloads size their results differently: 7 x 3 by 0.5 is 3.5 x 1.5, which becomes 4 x 2
// with a filter but 3 x 1 without.
TEST_F(ResizeTextureTest, SizesRoundHalfToEvenWithAFilterAndDownWithout) {
    struct Case {
        int w, h;
        float scale;
        int filteredW, filteredH, plainW, plainH;
    };
    const Case cases[] = {
        {100, 50, 0.8f, 80, 40, 80, 40},
        {5, 5, 0.5f, 2, 2, 2, 2},  // 2.5 rounds to 2
        {7, 3, 0.5f, 4, 2, 3, 1},  // 3.5 rounds to 4, 1.5 to 2
        {4, 4, 1.0f, 4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        const Texture2D source = Gradient(c.w, c.h);
        // The size must not depend on the filter, so each case runs through all three.
        for (Mode mode : {Mode::Nearest, Mode::Biliner, Mode::Average}) {
            auto filtered = CapturePng::ResizeTexture(source, mode, c.scale);
            ASSERT_TRUE(filtered);
            EXPECT_EQ(filtered->Width(), c.filteredW) << c.w << " x " << c.h << " by " << c.scale;
            EXPECT_EQ(filtered->Height(), c.filteredH) << c.w << " x " << c.h << " by " << c.scale;
            EXPECT_EQ(filtered->Format(), engine::TextureFormat::RGBA32);
        }
        auto plain = CapturePng::ResizeTexture(source, c.scale);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->Width(), c.plainW) << c.w << " x " << c.h << " by " << c.scale;
        EXPECT_EQ(plain->Height(), c.plainH) << c.w << " x " << c.h << " by " << c.scale;
    }
}

TEST_F(ResizeTextureTest, EachFilterTakesItsPixelsFromTheSourcePoints) {
    // 5 x 5 by 0.8: output pixel k samples source point k * 1.25 (0, 1.25, 2.5, 3.75) per axis.
    const Texture2D source = Gradient(5, 5);
    struct Case {
        Mode mode;
        int x, y;
        uint32_t redGreen;
    };
    // The comments give values in steps of 40 per source pixel, and the expected numbers are those
    // in hex: source pixel 4 is 160 or 0xA0, 50 is 0x32, 150 and 100 make 0x9664. For the average,
    // (40 + 80 + 120) / 3 = 80 or 0x50, and the mean of 0 and 40 is 20 or 0x14.
    const Case cases[] = {
        {Mode::Nearest, 1, 0, 0x2800},  // (1, 0)
        {Mode::Nearest, 2, 2, 0x5050},  // 2.5 rounds to 2
        {Mode::Nearest, 3, 3, 0xA0A0},  // 3.75 rounds to 4
        {Mode::Biliner, 1, 0, 0x3200},  // 40 + 0.25 * 40 = 50
        {Mode::Biliner, 3, 2, 0x9664},  // 120 + 0.75 * 40 = 150; 80 + 0.5 * 40 = 100
        {Mode::Average, 2, 0, 0x5000},  // x 1..3 -> 80; y 0 only
        {Mode::Average, 1, 1, 0x1414},  // x 0..1, y 0..1 -> 20, 20
    };
    for (const Case& c : cases) {
        // 5 * 0.8 gives a 4 x 4 result, so 3 is the highest coordinate a case may use.
        auto out = CapturePng::ResizeTexture(source, c.mode, 0.8f);
        ASSERT_TRUE(out);
        EXPECT_EQ(RedGreen(*out, c.x, c.y), c.redGreen)
            << "mode " << static_cast<int>(c.mode) << " at " << c.x << ", " << c.y;
    }
}

TEST_F(ResizeTextureTest, WithoutAFilterItSamplesBilinearlyAndKeepsTheFormat) {
    // RGB24 differs from the RGBA32 the filtered results have above, so a fixed output format
    // would be noticed.
    const Texture2D source = Gradient(4, 4, engine::TextureFormat::RGB24);
    auto out = CapturePng::ResizeTexture(source, 0.5f);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Format(), engine::TextureFormat::RGB24);
    // With texel centres at half positions, u = 0.5 on a width of 4 falls at 0.5 * 4 - 0.5 = 1.5,
    // midway between 40 and 80, hence 60 or 0x3C. Green is 0 because v = 0 lies at the edge and
    // clamps to the first row.
    EXPECT_EQ(RedGreen(*out, 1, 0), 0x3C00u);  // u = 0.5 between x 1 and 2: 60
    EXPECT_EQ(RedGreen(*out, 1, 1), 0x3C3Cu);
}

TEST_F(ResizeTextureTest, EmptySourcesAndScalesOfZeroOrBelowAreRefusedWithALog) {
    const Texture2D empty(0, 0);
    const Texture2D source = Gradient(4, 4);
    // Both overloads have their own way in, so each must refuse the empty source and log it once.
    EXPECT_FALSE(CapturePng::ResizeTexture(empty, Mode::Nearest, 0.5f));
    EXPECT_FALSE(CapturePng::ResizeTexture(empty, 0.5f));
    EXPECT_EQ(
        log.CountPrefix(engine::LogLevel::Error, "ResizeTexture: the source texture is empty"), 2u);
    // Two scales through two overloads account for the four messages counted below.
    for (float scale : {0.0f, -0.5f}) {
        EXPECT_FALSE(CapturePng::ResizeTexture(source, Mode::Biliner, scale));
        EXPECT_FALSE(CapturePng::ResizeTexture(source, scale));
    }
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "ResizeTexture: the scale must be above 0"),
              4u);
    // A scale above 0 passes the first check and can still leave no pixels: 4 * 0.1 = 0.4 rounds
    // to 0. That case has its own message, naming the source size.
    EXPECT_FALSE(CapturePng::ResizeTexture(source, Mode::Average, 0.1f));  // 0.4 rounds to 0
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "ResizeTexture: scaling 4 x 4 by"), 1u);
}

}  // namespace
}  // namespace dh::test
