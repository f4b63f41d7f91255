// Captures of the UI through a capture camera: the capture rectangle, the whole canvas, the
// rectangle at UI scale, and the temporary targets given back after each shot.
#include <gtest/gtest.h>

#include "effects/CapturePng.h"
#include "engine/camera/RenderTexture.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/tests/UiTestScene.h"

namespace dh::test {
namespace {

using engine::Texture2D;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;

// A rectangle of `size` centred on (x, y) of its parent.
engine::GameObject* Centred(engine::Transform& parent, const std::string& name, float x, float y,
                            glm::vec2 size) {
    auto* go = engine::Engine::Current().CreateGameObject(name);
    go->GetTransform().SetParent(&parent, false);
    engine::EnsureRectTransform(*go).SetLayout({0, 0}, {0, 0}, size, {x, y});
    return go;
}

class CapturePngTest : public EngineFixture {
  protected:
    CapturePngTest() {
        engine::Device::SetScreenSize(200, 100);
        canvas = MakeCanvas("Canvas");
        MakeRect(canvas->GetTransform(), "Red", 10, 20, 30, 40)
            ->AddComponent<engine::Image>()
            ->SetColor({1, 0, 0, 1});
        camera = Engine().CreateGameObject("CaptureCamera")->AddComponent<engine::Camera>();
        // The capture object covers x 10..50, y 20..60: the red rectangle and 10 columns more.
        auto* object = Centred(canvas->GetTransform(), "Capture", 30, 40, {40, 40});
        capture = object->AddComponent<CapturePng>();
        capture->captureCamera = camera;
        capture->captureRectTrans = object;
    }
    engine::Canvas* canvas;
    engine::Camera* camera;
    CapturePng* capture;
};

TEST_F(CapturePngTest, TheCaptureRectangleFollowsItsObjectAndTheReverseFlag) {
    EXPECT_EQ(capture->parentCanvas.Get(), canvas);  // found when created
    EXPECT_EQ(capture->ScreenRect(), (engine::Rect{0, 0, 200, 100}));
    EXPECT_EQ(capture->PageRect(), (engine::Rect{10, 20, 40, 40}));
    capture->SetisReverseY(true);
    EXPECT_EQ(capture->PageRect(), (engine::Rect{10, 40, 40, 40}));  // 100 - 60
}

TEST_F(CapturePngTest, GetScreenshotCopiesTheCaptureRectangleInTheAskedFormat) {
    auto shot = capture->GetScreenshot(engine::TextureFormat::RGBA32);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 40);
    EXPECT_EQ(shot->Height(), 40);
    EXPECT_EQ(shot->GetPixel(0, 0), kRed);
    EXPECT_EQ(shot->GetPixel(29, 39), kRed);
    EXPECT_EQ(shot->GetPixel(30, 0), 0u);  // the camera's transparent background
    EXPECT_FALSE(capture->GetGameObject().ActiveSelf());
    EXPECT_EQ(engine::RenderTexture::TemporaryCount(), 0);
    EXPECT_EQ(camera->TargetTexture(), nullptr);

    auto rgb = capture->GetScreenshot(engine::TextureFormat::RGB24);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->GetPixel(30, 0), 0x000000FFu);
}

TEST_F(CapturePngTest, GetScreenShotTakesTheWholeCanvasAsRgb) {
    auto shot = capture->GetScreenShot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(shot->Width(), 200);
    EXPECT_EQ(shot->Height(), 100);
    EXPECT_EQ(shot->GetPixel(10, 20), kRed);
    EXPECT_EQ(shot->GetPixel(150, 80), 0x000000FFu);
    EXPECT_EQ(engine::RenderTexture::TemporaryCount(), 0);
}

TEST_F(CapturePngTest, CombineTextureCapturesTheRectangleMovedToTheCanvasCentre) {
    // A green area inside the capture object; the object moves to the canvas's centre for the
    // shot, away from the red rectangle, and comes back after it.
    auto* area = Centred(capture->GetTransform(), "Area", 20, 20, {40, 40});
    Centred(area->GetTransform(), "Fill", 20, 20, {40, 40})
        ->AddComponent<engine::Image>()
        ->SetColor({0, 1, 0, 1});
    capture->captureRectTrans = area;
    const glm::vec3 before = capture->GetTransform().Position();
    auto tex = capture->CombineTexture();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 40);
    EXPECT_EQ(tex->Height(), 40);
    EXPECT_EQ(tex->GetPixel(0, 0), kGreen);
    EXPECT_EQ(tex->GetPixel(39, 39), kGreen);
    EXPECT_EQ(capture->GetTransform().Position(), before);
    EXPECT_EQ(engine::RenderTexture::TemporaryCount(), 0);
}

TEST_F(CapturePngTest, WithoutACameraNothingIsCapturedAndTheReasonIsLogged) {
    capture->captureCamera = nullptr;
    EXPECT_FALSE(capture->GetScreenshot(engine::TextureFormat::RGBA32));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CapturePng: no capture camera on Capture"));
}

}  // namespace
}  // namespace dh::test
