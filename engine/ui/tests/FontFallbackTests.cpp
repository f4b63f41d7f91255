// The font's fallback chain: CJK text from the fallback face, code points no face has drawn
// as nothing and reported once.
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/tests/UiTestScene.h"

using namespace dh::engine;
using dh::test::MakeCanvas;
using dh::test::MakeRect;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr char32_t kZhong = U'中';
constexpr char32_t kNowhere = 0x10FFFD;  // a private-use code point no system font has

int LitPixels(const Texture2D& frame, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += frame.GetPixel(x, y) != 0x000000FFu;
    return n;
}

class FontFallbackTest : public dh::test::EngineFixture {};

TEST_F(FontFallbackTest, CollectionFontsLoadByIndex) {
    std::string error;
    auto microHei = Font::Load(kMicroHei, error, 0);
    ASSERT_TRUE(microHei) << error;
    EXPECT_TRUE(microHei->HasGlyph(kZhong));
    EXPECT_FALSE(Font::Load(kMicroHei, error, 7));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

TEST_F(FontFallbackTest, MissingGlyphsComeFromTheFallback) {
    std::string error;
    auto font = Font::Load(kDejaVu, error);
    ASSERT_TRUE(font) << error;
    EXPECT_FALSE(font->HasGlyph(kZhong));
    const float boxAdvance = font->Advance(kZhong, 32, false);
    font->AddFallback(Font::Load(kMicroHei, error));
    EXPECT_TRUE(font->HasGlyph(kZhong));
    EXPECT_NE(font->Advance(kZhong, 32, false), boxAdvance);
    const GlyphBitmap& g = font->Glyph(kZhong, 32, false, false);
    EXPECT_GT(g.width, 10);
    EXPECT_GT(g.height, 10);
    EXPECT_EQ(font->Glyph('A', 32, false, false).width,
              Font::Load(kDejaVu, error)->Glyph('A', 32, false, false).width);  // own glyphs stay
}

TEST_F(FontFallbackTest, GlyphNoFontHasDrawsNothingAndIsReportedOnce) {
    auto font = Font::Default();
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->HasGlyph(kNowhere));
    EXPECT_TRUE(font->Glyph(kNowhere, 20, false, false).coverage.empty());
    font->Glyph(kNowhere, 24, true, false);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "no font has a glyph for U+10FFFD"), 1u);
}

TEST_F(FontFallbackTest, ChineseTextDrawsStrokesNotBoxes) {
    Device::SetScreenSize(200, 100);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* label = MakeRect(canvas->GetTransform(), "Label", 0, 0, 200, 100)->AddComponent<Text>();
    label->SetFontSize(40);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetText("中");
    const int chinese = LitPixels(UiRenderer::RenderScreen(), 0, 0, 200, 100);
    // DejaVu's missing-glyph box is an outline; the real character fills much more of its cell
    // and has strokes through the middle (the box is hollow there).
    label->SetText("\U0010FFFC");  // another code point no font has
    const int missing = LitPixels(UiRenderer::RenderScreen(), 0, 0, 200, 100);
    EXPECT_GT(chinese, 150);
    EXPECT_EQ(missing, 0);
    label->SetText("中");
    EXPECT_GT(LitPixels(UiRenderer::RenderScreen(), 98, 30, 102, 70), 20);  // the vertical stroke
}

TEST_F(FontFallbackTest, AHugeTextSizeDrawsAtTheLargestGlyphSize) {
    auto font = Font::Default();
    ASSERT_TRUE(font);
    const GlyphBitmap& huge = font->Glyph(U'W', 100000, true, true);
    const GlyphBitmap& largest = font->Glyph(U'W', Font::kMaxPixelSize, true, true);
    EXPECT_EQ(huge.width, largest.width);
    EXPECT_LE(huge.height, 2 * Font::kMaxPixelSize);
    EXPECT_EQ(font->LineHeight(1e30f), font->LineHeight(Font::kMaxPixelSize));
    Device::SetScreenSize(100, 100);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* label = MakeRect(canvas->GetTransform(), "Label", 0, 0, 100, 100)->AddComponent<Text>();
    label->SetText("<size=1e30>W</size><size=100000>中文</size>");
    UiRenderer::RenderScreen();  // draws (clipped) without a glyph of gigabytes
}

}  // namespace
