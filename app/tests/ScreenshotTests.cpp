// `--screenshot`: the UI of a chosen frame of a real play written as a PNG at the screen size.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/tests/PlayFixture.h"
#include "engine/net/Texture2D.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

using ScreenshotTest = PlayFixture;

TEST_F(ScreenshotTest, WritesTheLoadingScreenOfTheChosenFrame) {
    const fs::path png = out.Path() / "shot.png";
    std::vector<std::string> lines;
    ASSERT_EQ(Play({"--screenshot", png.string(), "--screenshot-frame", "5"}, lines), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "screenshot written to " + png.string()),
              lines.end());
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto image = engine::Texture2D::Decode(bytes, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), 1080);
    EXPECT_EQ(image->Height(), 1920);
    EXPECT_EQ(image->GetPixel(5, 5), 0x141A29FFu);  // the loading screen's background
    // The loading bar's track: white at 0.15 over the background, 600 px below the centre.
    EXPECT_EQ(image->GetPixel(900, 360), 0x373C49FFu);
}

// The buy dialog of the SDK road, drawn over the loading screen: its box, the content in white
// with the wanted item in gold, and the two buttons with their labels.
TEST_F(ScreenshotTest, TheBuyDialogOfTheSdkRoadIsDrawnWithItsTextsAndButtons) {
    const fs::path png = out.Path() / "dialog.png";
    std::vector<std::string> lines;
    ASSERT_EQ(
        Play({"--sdk", "--screenshot", png.string(), "--screenshot-panel", "ShowMessagePvPBuy"},
             lines),
        0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "screenshot written to " + png.string()),
              lines.end());
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto image = engine::Texture2D::Decode(bytes, error);
    ASSERT_TRUE(image) << error;
    auto count = [&](int x0, int y0, int x1, int y1, auto match) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = image->GetPixel(x, y);
                n += match(int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF));
            }
        return n;
    };
    auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto dark = [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; };
    auto gold = [](int r, int g, int b) { return r > 180 && g > 120 && g < 190 && b < 110; };
    // The box (840 x 600 around the centre; y counts from the bottom) with its content above the
    // toggle and the buttons.
    EXPECT_EQ(image->GetPixel(540, 1230), 0x212638FFu);
    EXPECT_GT(count(168, 1010, 912, 1170, light), 500);
    EXPECT_GT(count(168, 1010, 912, 1170, gold), 100);
    EXPECT_GT(count(198, 692, 498, 788, light), 100);  // 其他金额 on the grey button
    EXPECT_GT(count(583, 692, 883, 788, dark), 50);    // 6元 on the yellow button
}

TEST_F(ScreenshotTest, APanelThatNeverShowsFailsTheRun) {
    std::vector<std::string> lines;
    EXPECT_EQ(Play({"--screenshot", (out.Path() / "none.png").string(), "--screenshot-panel",
                    "ShowMessagePvPBuy", "--set", "cardBot=false"},
                   lines),
              1);
    EXPECT_FALSE(fs::exists(out.Path() / "none.png"));
}

// The last frame shows the player's open id as a QR code that another decoder reads.
TEST_F(ScreenshotTest, TheLastFrameShowsTheOpenIdAsAQRCode) {
    const fs::path png = out.Path() / "end.png";
    std::vector<std::string> lines;
    ASSERT_EQ(Play({"--set", "cardBot=false", "--screenshot", png.string()}, lines), 0);
    std::string openId;
    for (const std::string& line : lines)
        if (line.rfind("logged in as ", 0) == 0) openId = line.substr(13, line.find(" (uid") - 13);
    ASSERT_FALSE(openId.empty());
    FILE* zbar = popen(("zbarimg --quiet --raw '" + png.string() + "' 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(zbar);
    char text[256] = {};
    const size_t n = fread(text, 1, sizeof text - 1, zbar);
    pclose(zbar);
    EXPECT_EQ(std::string(text, n), openId + "\n");
}

// The card view beside the QR code after its effects: the skin played its attack, the card's
// graphics draw with the dissolve material, whose amount the animation raised from 0 to 0.6
// (the software renderer draws no shaders, so the demo prints the material's values), and the
// coin left the card for the purse.
TEST_F(ScreenshotTest, TheLastFrameShowsTheCardViewAfterItsEffects) {
    const fs::path png = out.Path() / "card.png";
    std::vector<std::string> lines;
    ASSERT_EQ(Play({"--set", "cardBot=false", "--screenshot", png.string()}, lines), 0);
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const char* line :
         {"card view: the skin has 5 states", "card view: the skin played quorvo_attack",
          "card view: before the dissolve the card draws with the default material",
          "card view: dissolving with CardDissolve (DISSOLVE true, _Dissolve 1.00, _Rongjie 0.00)",
          "card view: the dissolve finished", "card view: the coin landed in the purse",
          "card view: after the dissolve the card draws with CardDissolve (DISSOLVE true, "
          "_Dissolve 1.00, _Rongjie 0.60)"})
        EXPECT_TRUE(has(line)) << line;
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto image = engine::Texture2D::Decode(bytes, error);
    ASSERT_TRUE(image) << error;
    // y counts from the bottom; the view is 1:1 with the 1080 x 1920 reference.
    EXPECT_EQ(image->GetPixel(325, 1700), 0xD9A333FFu);  // the card's frame
    EXPECT_EQ(image->GetPixel(440, 1720), 0x296B85FFu);  // its art, where the coin started
    EXPECT_EQ(image->GetPixel(140, 1700), 0xFFDB1FFFu);  // the coin, in the purse
    EXPECT_EQ(image->GetPixel(88, 1700), 0x38291AFFu);   // the purse's rim around it
}

TEST_F(ScreenshotTest, AnUnwritablePathFailsTheRun) {
    std::vector<std::string> lines;
    EXPECT_EQ(Play({"--screenshot", (out.Path() / "missing" / "shot.png").string()}, lines), 1);
}

}  // namespace
}  // namespace dh::test
