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
