// Cameras drawing the UI into render targets, temporary targets and reading pixels back.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/camera/RenderTexture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/tests/UiTestScene.h"

using namespace dh::engine;

// A 200 x 100 screen with one red image covering x 10 to 39 and y 20 to 59, and a camera that has
// no target yet. The expected colours below are packed as red, green, blue, alpha from the high
// byte down, so 0xFF0000FF is opaque red.
class CameraTest : public dh::test::EngineFixture {
  protected:
    CameraTest() {
        Device::SetScreenSize(200, 100);
        auto* canvas = dh::test::MakeCanvas("Canvas");
        dh::test::MakeRect(canvas->GetTransform(), "Red", 10, 20, 30, 40)
            ->AddComponent<Image>()
            ->SetColor({1, 0, 0, 1});
        camera = Engine().CreateGameObject("CaptureCamera")->AddComponent<Camera>();
    }
    Camera* camera;
};

TEST_F(CameraTest, RendersTheUiIntoItsTargetOverItsBackground) {
    EXPECT_FALSE(camera->Render());  // no target yet
    auto target = RenderTexture::GetTemporary(200, 100);
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor({0, 0, 1, 1});
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(camera->PixelWidth(), 200);
    EXPECT_EQ(target->ColorBuffer().GetPixel(10, 20), 0xFF0000FFu);
    // The last pixel inside the rectangle: 10 + 30 - 1 and 20 + 40 - 1. The next one diagonally,
    // (40, 60), already shows the background.
    EXPECT_EQ(target->ColorBuffer().GetPixel(39, 59), 0xFF0000FFu);
    EXPECT_EQ(target->ColorBuffer().GetPixel(40, 60), 0x0000FFFFu);
    RenderTexture::ReleaseTemporary(target);
}

TEST_F(CameraTest, OnlyLayersOfTheCullingMaskAreDrawn) {
    auto target = RenderTexture::GetTemporary(200, 100);
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor({0, 0, 1, 1});
    Engine().Find("Canvas/Red")->SetLayer(5);
    EXPECT_EQ(camera->CullingMask(), ~0u);  // everything by default
    // Every bit but the image's layer, so only the blue background is left; the mask after it has
    // that single bit and brings the image back.
    camera->SetCullingMask(~(1u << 5));
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(target->ColorBuffer().GetPixel(20, 30), 0x0000FFFFu);
    camera->SetCullingMask(1u << 5);
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(target->ColorBuffer().GetPixel(20, 30), 0xFF0000FFu);
    RenderTexture::ReleaseTemporary(target);
}

TEST_F(CameraTest, TemplatesGiveTheCullingMaskAsItsBits) {
    RegisterCameraComponents();
    const auto* entry = ComponentRegistry::Instance().Find("Camera");
    ASSERT_NE(entry, nullptr);
    auto read = [&](const char* fields, std::string& error) {
        // The camera has no fields that refer to other objects, so the resolver can return null.
        return entry->readFields(
            *camera, nlohmann::json::parse(fields), [](std::string_view) { return nullptr; },
            error);
    };
    std::string error;
    // 36 is 32 + 4, the bits of layers 5 and 2.
    ASSERT_TRUE(read(R"({"cullingMask": 36})", error)) << error;
    EXPECT_EQ(camera->CullingMask(), 36u);
    ASSERT_TRUE(read(R"({"backgroundColor": [1, 0, 0, 1]})", error)) << error;
    EXPECT_EQ(camera->CullingMask(), 36u);  // kept when the template does not name it
    ASSERT_TRUE(read(R"({"cullingMask": -1})", error)) << error;
    EXPECT_EQ(camera->CullingMask(), ~0u);
    EXPECT_FALSE(read(R"({"cullingMask": "UI"})", error));
    // ReadCamera passes on the integer reader's own message, whereas for a bad colour it puts its
    // own in place.
    EXPECT_EQ(error, "cullingMask must be an integer");
}

TEST_F(CameraTest, ATargetOfAnotherSizeGetsTheWholeScreenStretched) {
    auto target = RenderTexture::GetTemporary(400, 50);  // twice as wide, half as high
    camera->SetTargetTexture(target);
    ASSERT_TRUE(camera->Render());
    const Texture2D& t = target->ColorBuffer();
    EXPECT_EQ(t.GetPixel(20, 10), 0xFF0000FFu);  // screen (10, 20)
    // The sampled column is 159 * 200 / 800 = 39 and the row 59 * 100 / 100 = 59, the rectangle's
    // last pixel. For (80, 30) they are 40 and 61, just outside.
    EXPECT_EQ(t.GetPixel(79, 29), 0xFF0000FFu);  // screen (39.75, 59)
    EXPECT_EQ(t.GetPixel(80, 30), 0x00000000u);  // screen (40.25, 61)
    // x is 10 * 400 / 200 = 20 and y is 20 * 50 / 100 = 10, while z passes through unscaled.
    EXPECT_EQ(camera->WorldToScreenPoint({10, 20, 5}), glm::vec3(20, 10, 5));
    RenderTexture::ReleaseTemporary(target);
}

TEST_F(CameraTest, ReadPixelsCopiesARegionOfTheActiveTarget) {
    Texture2D into(20, 20, TextureFormat::RGB24);
    EXPECT_FALSE(RenderTexture::ReadPixels(into, {0, 0, 20, 20}, 0, 0));  // nothing active

    auto target = RenderTexture::GetTemporary(200, 100, 24);
    camera->SetTargetTexture(target);
    camera->Render();
    RenderTexture::SetActive(target.get());
    // A region across the red rectangle's lower-left corner, pasted at (5, 5).
    ASSERT_TRUE(RenderTexture::ReadPixels(into, {0, 10, 20, 20}, 5, 5));
    // The region starts at (0, 10), so the red corner at screen (10, 20) lies at offset (10, 10)
    // in it and lands on (15, 15).
    EXPECT_EQ(into.GetPixel(5 + 10, 5 + 10), 0xFF0000FFu);
    EXPECT_EQ(into.GetPixel(5 + 9, 5 + 10), 0x000000FFu);  // transparent background, opaque RGB
    EXPECT_EQ(into.GetPixel(4, 4), 0x000000FFu);           // left as it was
    // Only 15 of the region's 20 columns and rows fit from 5 on; this last pixel comes from screen
    // (14, 24), inside the red.
    EXPECT_EQ(into.GetPixel(19, 19), 0xFF0000FFu);         // the rest fell outside `into`
    RenderTexture::ReleaseTemporary(target);
    // Releasing the active target also resets the active pointer.
    EXPECT_EQ(RenderTexture::Active(), nullptr);
}

TEST_F(CameraTest, TemporaryTargetsAreCountedUntilReleased) {
    auto a = RenderTexture::GetTemporary(4, 4);
    auto b = RenderTexture::GetTemporary(8, 8, 24);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 2);
    EXPECT_EQ(b->Depth(), 24);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
    // The count follows the loans, not the lifetimes: a and b still own their targets here.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}
