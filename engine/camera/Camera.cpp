#include "engine/camera/Camera.h"

#include "engine/platform/Device.h"
#include "engine/ui/UiRenderer.h"

namespace dh::engine {

bool Camera::Render() {
    if (!target_) return false;
    UiRenderer::Render(target_->ColorBuffer(), background_);
    return true;
}

int Camera::PixelWidth() const {
    return target_ ? target_->Width() : Device::ScreenWidth();
}

int Camera::PixelHeight() const {
    return target_ ? target_->Height() : Device::ScreenHeight();
}

}  // namespace dh::engine
