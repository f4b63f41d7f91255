// The software renderer: pixels of filled images, sliced sprites, text, masks, blending and
// draw order; the PNG it writes.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/tests/UiTestScene.h"

using namespace dh::engine;
using dh::test::MakeCanvas;
using dh::test::MakeRect;

namespace {

// Renders small scenes with the software renderer on a 200x100 screen and judges them by exact
// pixel values or by counting pixels of one colour. Colours are packed with red in the highest
// byte and alpha in the lowest, and row 0 is the bottom of the picture. Pixels nothing has drawn
// on read as opaque black. Tests add graphics to the fixture's canvas or to their own, call
// RenderScreen, then change a property and render again, since a returned frame is a finished
// picture. The last tests measure text through Layout without rendering.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Counts exact matches in the half-open area from (x0, y0) up to but not including (x1, y1), so an
// area's count can equal width times height. A blended edge pixel has another value and is not
// counted.
int CountPixels(const Texture2D& frame, uint32_t rgba, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += frame.GetPixel(x, y) == rgba;
    return n;
}

Image* MakeImage(Transform& parent, const std::string& name, float x, float y, float w, float h,
                 glm::vec4 color) {
    auto* image = MakeRect(parent, name, x, y, w, h)->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

}  // namespace

class UiRendererTest : public dh::test::EngineFixture {
  protected:
    UiRendererTest() { Device::SetScreenSize(200, 100); }
    // Member initialisers run before the constructor body, so this canvas is made before the
    // 200x100 size is set. Rectangles from MakeRect are anchored to its lower-left corner, so
    // their places do not depend on the size it had then.
    Canvas* canvas = MakeCanvas("Canvas");
};

TEST_F(UiRendererTest, FilledImageCoversItsFillAmountOfTheRectangle) {
    Image* bar = MakeImage(canvas->GetTransform(), "Bar", 20, 10, 100, 40, {1, 0, 0, 1});
    bar->SetType(Image::Type::Filled);
    bar->SetFillAmount(0.5f);
    struct Case {
        Image::FillMethod method;
        int origin;
        int x0, y0, x1, y1;  // the half that must be red
    };
    // The bar covers x 20 to 120 and y 10 to 50. Origin 0 fills from the left or the bottom and
    // origin 1 from the right or the top, so half of the 100 pixel width from the left ends at x
    // 70.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 20, 10, 70, 50},
        {Image::FillMethod::Horizontal, 1, 70, 10, 120, 50},
        {Image::FillMethod::Vertical, 0, 20, 10, 120, 30},
        {Image::FillMethod::Vertical, 1, 20, 30, 120, 50},
        {Image::FillMethod::Radial360, 0, 20, 10, 70,
         50},  // from the bottom, clockwise: the left half
    };
    for (const auto& c : cases) {
        bar->SetFillMethod(c.method);
        bar->SetFillOrigin(c.origin);
        const Texture2D frame = UiRenderer::RenderScreen();
        const int area = (c.x1 - c.x0) * (c.y1 - c.y0);
        EXPECT_EQ(CountPixels(frame, kRed, c.x0, c.y0, c.x1, c.y1), area)
            << static_cast<int>(c.method) << c.origin;
        // The first count shows that the expected half is completely red. The same count over the
        // whole frame shows that nothing outside that half is.
        EXPECT_EQ(CountPixels(frame, kRed, 0, 0, 200, 100), area)
            << static_cast<int>(c.method) << c.origin;
    }
}

TEST_F(UiRendererTest, BlackMaskAtAlphaPointEightDarkensWhatIsBelow) {
    MakeImage(canvas->GetTransform(), "Panel", 0, 0, 200, 100, {1, 1, 1, 1});
    // Added after the white panel under the same parent, so it is drawn over it; in the opposite
    // order the white would hide it.
    MakeImage(canvas->GetTransform(), "MaskPanel", 0, 0, 100, 100, {0, 0, 0, 0.8f});
    const Texture2D frame = UiRenderer::RenderScreen();
    EXPECT_EQ(frame.GetPixel(50, 50), 0x333333FFu);  // 255 * 0.2 = 51
    EXPECT_EQ(frame.GetPixel(150, 50), kWhite);
}

TEST_F(UiRendererTest, CanvasWithHigherSortingOrderDrawsOnTop) {
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* bottom = MakeCanvas("Bottom", 2);  // created later, still below
    MakeImage(top->GetTransform(), "Red", 0, 0, 100, 100, {1, 0, 0, 1});
    MakeImage(bottom->GetTransform(), "Blue", 50, 0, 100, 100, {0, 0, 1, 1});
    Texture2D frame = UiRenderer::RenderScreen();
    // Red covers x 0 to 100 and blue 50 to 150. Column 75 lies in the overlap and shows which
    // canvas is on top, while column 125 has only blue.
    EXPECT_EQ(frame.GetPixel(75, 50), kRed);
    EXPECT_EQ(frame.GetPixel(125, 50), 0x0000FFFFu);
    // Order 1 is now below the other canvas's 2, so the overlap must turn blue in a new frame.
    top->SetSortingOrder(1);
    frame = UiRenderer::RenderScreen();
    EXPECT_EQ(frame.GetPixel(75, 50), 0x0000FFFFu);
}

TEST_F(UiRendererTest, TextDrawsInsideItsRectangleInItsColour) {
    auto* label = MakeRect(canvas->GetTransform(), "Label", 40, 30, 120, 40)->AddComponent<Text>();
    label->SetText("Hello");
    label->SetFontSize(24);
    label->SetColor({1, 0, 0, 1});
    label->SetAlignment(TextAnchor::MiddleCenter);
    const Texture2D frame = UiRenderer::RenderScreen();
    int inside = 0, outside = 0, foreign = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = frame.GetPixel(x, y);
            if (p == kBlack) continue;
            const bool in = x >= 40 && x < 160 && y >= 30 && y < 70;
            (in ? inside : outside)++;
            // The mask keeps the green and blue bytes. A partly covered edge pixel blends red with
            // black and stays a darker red, so smoothing does not count as foreign.
            if ((p & 0x00FFFF00u) != 0) ++foreign;  // any green or blue: not a shade of red
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(foreign, 0);
    EXPECT_GT(CountPixels(frame, kRed, 40, 30, 160, 70), 20);  // solid stroke centres
}

TEST_F(UiRendererTest, RichTextColoursOnlyTheTaggedWord) {
    auto* label = MakeRect(canvas->GetTransform(), "Label", 0, 0, 200, 100)->AddComponent<Text>();
    label->SetText("HHHH <color=#00FF00>HHHH</color>");
    label->SetFontSize(30);
    label->SetAlignment(TextAnchor::MiddleLeft);
    const Texture2D frame = UiRenderer::RenderScreen();
    // The layout holds no glyph for the space, so indices 0 to 3 are the white letters and 4 is
    // the first green one. The label starts at x 0 with no scaler, so its pen position can be
    // compared with pixel columns directly.
    const float split = label->Layout().glyphs[4].pen.x;  // the first green letter
    int greenLeft = 0, greenRight = 0, whiteRight = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = frame.GetPixel(x, y);
            if (p == 0x00FF00FFu) (x < split ? greenLeft : greenRight)++;
            // Pure white right of the split would mean that the tag's colour missed part of the
            // word.
            if (p == kWhite && x >= split) ++whiteRight;
        }
    EXPECT_EQ(greenLeft, 0);
    EXPECT_GT(greenRight, 20);
    EXPECT_EQ(whiteRight, 0);
}

TEST_F(UiRendererTest, RectMaskClipsTheGraphicsBelowIt) {
    auto* viewport = MakeRect(canvas->GetTransform(), "Viewport", 50, 25, 100, 50);
    viewport->AddComponent<RectMask2D>();
    // The position is relative to the viewport at (50, 25), so (-50, -25) puts the image over the
    // whole screen. Only the mask can cut it down to 100x50.
    MakeImage(viewport->GetTransform(), "Content", -50, -25, 200, 100, {1, 0, 0, 1});
    const Texture2D frame = UiRenderer::RenderScreen();
    EXPECT_EQ(CountPixels(frame, kRed, 0, 0, 200, 100), 100 * 50);
    EXPECT_EQ(CountPixels(frame, kRed, 50, 25, 150, 75), 100 * 50);
}

TEST_F(UiRendererTest, SlicedSpriteKeepsItsBorderAndStretchesTheCentre) {
    // 4x4 sprite: a one-pixel red frame around a white centre.
    auto tex = std::make_shared<Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
            // Pixels are four bytes each in rows of four, so pixel (x, y) starts at byte (y * 4 +
            // x) * 4.
            uint8_t* p = &tex->Pixels()[(y * 4 + x) * 4];
            p[0] = 255, p[1] = edge ? 0 : 255, p[2] = edge ? 0 : 255, p[3] = 255;
        }
    Image* frameImage = MakeImage(canvas->GetTransform(), "Frame", 10, 10, 100, 60, {1, 1, 1, 1});
    frameImage->SetSprite(Sprite::Create(tex, {1, 1, 1, 1}));
    frameImage->SetType(Image::Type::Sliced);
    const Texture2D frame = UiRenderer::RenderScreen();
    // The one-pixel border of a 100x60 image: two full rows of 100 and two columns of 58, as the
    // corners already belong to the rows. That makes 316 red pixels around a 98x58 centre.
    const int edge = 2 * 100 + 2 * 58;
    EXPECT_EQ(CountPixels(frame, kRed, 0, 0, 200, 100), edge);
    EXPECT_EQ(CountPixels(frame, kWhite, 11, 11, 109, 69), 98 * 58);
    frameImage->SetType(Image::Type::Simple);  // stretched: the border grows with the image
    // Stretched evenly, each sprite pixel becomes a block of about 25x15, so roughly 6000 - 50 *
    // 30 = 4500 pixels are red. The bound of 3160 leaves room for blending between the blocks.
    EXPECT_GT(CountPixels(UiRenderer::RenderScreen(), kRed, 0, 0, 200, 100), edge * 10);
}

TEST_F(UiRendererTest, RawImageShowsItsTextureThroughTheUvRect) {
    auto tex = std::make_shared<Texture2D>(2, 1);
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
    std::copy(std::begin(pixels), std::end(pixels), tex->Pixels().begin());
    auto* raw = MakeRect(canvas->GetTransform(), "Raw", 0, 0, 200, 100)->AddComponent<RawImage>();
    raw->SetTexture(tex);
    Texture2D frame = UiRenderer::RenderScreen();
    // The two probes lie near the ends of the image, far from the middle where red meets blue.
    EXPECT_EQ(frame.GetPixel(10, 10), kRed);
    EXPECT_EQ(frame.GetPixel(190, 10), 0x0000FFFFu);
    // The rectangle is x, y, width, height in texture fractions, so this selects the right half,
    // the blue pixel alone. Every screen pixel must be pure blue, with no red blended in at the
    // edge.
    raw->SetUvRect({0.5f, 0, 0.5f, 1});
    EXPECT_EQ(CountPixels(UiRenderer::RenderScreen(), 0x0000FFFFu, 0, 0, 200, 100), 200 * 100);
}

TEST_F(UiRendererTest, WritesThePngTopRowFirst) {
    MakeImage(canvas->GetTransform(), "Top", 0, 50, 200, 50, {1, 0, 0, 1});
    const auto path = (TempDir() / "shot.png").string();
    std::string error;
    ASSERT_TRUE(UiRenderer::CaptureScreenshot(path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto decoded = Texture2D::Decode(bytes, error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->Width(), 200);
    // Decode gives bottom-up rows like the renderer, so the picture round-trips.
    EXPECT_EQ(decoded->GetPixel(100, 75), kRed);
    EXPECT_EQ(decoded->GetPixel(100, 25), kBlack);
    // An empty texture and a folder that does not exist must both be reported by a false return.
    EXPECT_FALSE(UiRenderer::WritePng(Texture2D(), path, error));
    EXPECT_FALSE(UiRenderer::CaptureScreenshot((TempDir() / "missing" / "x.png").string(), error));
}

TEST_F(UiRendererTest, LinesAreAsHighAsTheirLargestCharacters) {
    auto* label = MakeRect(canvas->GetTransform(), "Label", 0, 0, 200, 100)->AddComponent<Text>();
    label->SetFontSize(40);
    label->SetText("Big\n<size=10>small</size>");
    const auto font = label->GetFont();
    const TextLayout two = label->Layout();
    EXPECT_EQ(two.lineCount, 2);
    // Each line takes the height of its own largest characters, so the second counts as size 10
    // although the label's font size is 40.
    EXPECT_FLOAT_EQ(two.size.y, font->LineHeight(40) + font->LineHeight(10));
    label->SetLineSpacing(2);
    // Lets the text outgrow the 100-unit label, so the doubled height is measured with no line cut
    // off.
    label->SetVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(label->Layout().size.y, 2 * (font->LineHeight(40) + font->LineHeight(10)));
    label->SetLineSpacing(1);
    label->SetVerticalOverflow(VerticalWrapMode::Truncate);
    label->SetText("Big\nBig\nBig");  // three lines of 40 px do not fit 100 units: the last is cut
    EXPECT_EQ(label->Layout().lineCount, 2);
    label->SetVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_EQ(label->Layout().lineCount, 3);
}

TEST_F(UiRendererTest, WrapsAtSpacesWithinTheWidthUnlessOverflowing) {
    auto* label = MakeRect(canvas->GetTransform(), "Label", 0, 0, 100, 100)->AddComponent<Text>();
    label->SetFontSize(20);
    // Keeps lines that wrap past the bottom, so the glyph count below covers the whole text.
    label->SetVerticalOverflow(VerticalWrapMode::Overflow);
    label->SetText("one two three four");
    const TextLayout wrapped = label->Layout();
    EXPECT_GT(wrapped.lineCount, 1);
    EXPECT_LE(wrapped.size.x, 100);
    // The words have 3 + 3 + 5 + 4 = 15 letters.
    EXPECT_EQ(wrapped.glyphs.size(), 15u);  // every letter placed, spaces not
    label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(label->Layout().lineCount, 1);
    // On one line the text is wider than the label, which is why it had to wrap before.
    EXPECT_GT(label->PreferredSize().x, 100);
}
