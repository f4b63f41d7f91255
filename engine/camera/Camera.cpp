/*
 * Draws the UI into the camera's target and converts between screen and target sizes. Render draws
 * straight into a target of the screen's size, and otherwise draws a screen-sized frame first and
 * samples it.
 */
#include "engine/camera/Camera.h"

#include "engine/platform/Device.h"
#include "engine/ui/UiRenderer.h"

namespace dh::engine {

bool Camera::Render() {
    if (!target_) return false;
    Texture2D& into = target_->ColorBuffer();
    const int sw = Device::ScreenWidth(), sh = Device::ScreenHeight();
    if (into.Width() == sw && into.Height() == sh) {
        UiRenderer::Render(into, background_, cullingMask_);
        return true;
    }
    // The screen's view stretched over the target, each target pixel taking the screen pixel
    // under its centre.
    Texture2D frame(sw, sh);
    UiRenderer::Render(frame, background_, cullingMask_);
    // An empty screen has no pixels to sample, so the target is left as it was.
    if (sw <= 0 || sh <= 0) return true;
    for (int y = 0; y < into.Height(); ++y) {
        // Integer form of (y + 0.5) * sh / height: row 10 of 50 on a screen 100 high gives 21 *
        // 100 / 100 = 21. The result stays below sh.
        const int fy = (2 * y + 1) * sh / (2 * into.Height());
        for (int x = 0; x < into.Width(); ++x)
            into.SetPixel(x, y, frame.GetPixel((2 * x + 1) * sw / (2 * into.Width()), fy));
    }
    return true;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    if (!target_ || Device::ScreenWidth() <= 0 || Device::ScreenHeight() <= 0) return world;
    return {
        world.x * static_cast<float>(target_->Width()) / static_cast<float>(Device::ScreenWidth()),
        world.y * static_cast<float>(target_->Height()) /
            static_cast<float>(Device::ScreenHeight()),
        world.z};
}

int Camera::PixelWidth() const {
    return target_ ? target_->Width() : Device::ScreenWidth();
}

int Camera::PixelHeight() const {
    return target_ ? target_->Height() : Device::ScreenHeight();
}

}  // namespace dh::engine
