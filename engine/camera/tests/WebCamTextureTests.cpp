// The device-camera stand-in: frames from image files on the engine clock, bad frames logged.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "engine/camera/WebCamTexture.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;

class WebCamTextureTest : public dh::test::EngineFixture {
  protected:
    // A w x h PNG of one colour (R G B), written under the temp folder.
    std::string WritePng(const std::string& name, int w, int h, uint8_t r) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3), 0);
        // Only the first of each pixel's three bytes is set, so green and blue stay 0.
        for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r;
        const std::string path = (TempDir() / name).string();
        stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3);
        return path;
    }
};

TEST_F(WebCamTextureTest, WithoutDevicesNothingPlays) {
    EXPECT_TRUE(WebCamTexture::Devices().empty());
    // No device has this name, so Advance returns early: there is no frame, and the size is the 16
    // x 16 default.
    WebCamTexture cam("none", 1024, 1024);
    cam.Play();
    EXPECT_EQ(cam.CurrentFrame(), nullptr);
    EXPECT_EQ(cam.Width(), 16);
}

TEST_F(WebCamTextureTest, PlaysItsFramesInOrderAtItsFrameRateAndLoops) {
    // The two images differ in size, so the width alone tells which frame is showing. The device
    // runs at 10 frames per second.
    WebCamTexture::SetDevices(
        {{"back", {WritePng("a.png", 4, 2, 10), WritePng("b.png", 6, 3, 20)}, 10, 90, true}});
    WebCamTexture cam("back", 1024, 1024);
    EXPECT_EQ(cam.CurrentFrame(), nullptr);  // not playing yet
    cam.Play();
    EXPECT_EQ(cam.Width(), 4);
    // The red value 10 is 0x0A, and the PNG without alpha decodes as opaque.
    EXPECT_EQ(cam.CurrentFrame()->GetPixel(0, 0), 0x0A0000FFu);
    StepSeconds(0.1, 0.05);
    EXPECT_EQ(cam.Width(), 6);
    EXPECT_EQ(cam.Height(), 3);
    // 0.2 s after Play the step is 2, and 2 % 2 leads back to the first image.
    StepSeconds(0.1, 0.05);
    EXPECT_EQ(cam.Width(), 4);
    EXPECT_EQ(cam.VideoRotationAngle(), 90);
    EXPECT_TRUE(cam.VideoVerticallyMirrored());
    cam.Stop();
    EXPECT_FALSE(cam.IsPlaying());
}

TEST_F(WebCamTextureTest, AFrameThatIsNotAnImageIsLoggedOnceAndTheLastGoodFrameStays) {
    const std::string bad = (TempDir() / "bad.png").string();
    std::ofstream(bad) << "not a picture";
    WebCamTexture::SetDevices({{"cam", {WritePng("a.png", 4, 2, 10), bad}, 10}});
    WebCamTexture cam("cam", 64, 64);
    cam.Play();
    // The rounds look at about 0, 0.1, 0.2 and 0.3 s, so the frames due are 0, 1, 0, 1. The bad
    // file comes up twice, yet the width stays 4 and a single error is logged.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cam.Width(), 4);
        StepSeconds(0.1, 0.05);
    }
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "camera frame " + bad + ": "), 1u);
}
