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

TEST_F(ScreenshotTest, AnUnwritablePathFailsTheRun) {
    std::vector<std::string> lines;
    EXPECT_EQ(Play({"--screenshot", (out.Path() / "missing" / "shot.png").string()}, lines), 1);
}

}  // namespace
}  // namespace dh::test
