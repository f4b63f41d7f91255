/*
 * Answers the UI's questions about the screen from the device's current size. The aspect departure
 * is the one value kept between calls; the ratio and the screen class are worked out anew each
 * time.
 */
#include "ui/AdjustManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"
#include "engine/ui/CanvasScaler.h"

namespace dh {

AdjustManager& AdjustManager::Instance() {
    return engine::Services::Current().Get<AdjustManager>();
}

int32_t AdjustManager::ScreenWidth() const {
    return engine::Device::ScreenWidth();
}
int32_t AdjustManager::ScreenHeight() const {
    return engine::Device::ScreenHeight();
}

float AdjustManager::AdjustScaleX() {
    // Zero marks "not computed yet". Once stored, the value ignores later screen size changes
    // until ResetAdjustScaleX.
    if (mAdjustScaleX != 0) return mAdjustScaleX;
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    auto* scaler = canvas ? canvas->GetComponent<engine::CanvasScaler>() : nullptr;
    const glm::vec2 reference = scaler ? scaler->ReferenceResolution() : glm::vec2(0);
    // Returned without being stored, so a later call tries again once the canvas exists.
    if (reference.x <= 0 || reference.y <= 0 || ScreenHeight() <= 0) return 1;
    // For a 1080 x 2400 screen and a 1080 x 1920 reference this is 0.45 / 0.5625 = 0.8.
    mAdjustScaleX = (static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight())) /
                    (reference.x / reference.y);
    return mAdjustScaleX;
}

float AdjustManager::ScreenRatio() const {
    return static_cast<float>(ScreenHeight()) / static_cast<float>(ScreenWidth());
}

bool AdjustManager::IsWideScreen() const {
    // 1536 x 2048 gives 1.33 and is wide; 1080 x 1920 gives 1.778, just above the limit, and is
    // not.
    return ScreenWidth() < ScreenHeight() && ScreenRatio() < StandScreenRatio;
}

bool AdjustManager::Matches(ScreenType screenType) const {
    switch (screenType) {
        case ScreenType::FullScreen:
            return IsFullScreen();
        case ScreenType::WideScreen:
            return IsWideScreen();
        case ScreenType::PCScreen:
            return isPC();
        case ScreenType::NormalScreen:
            return false;
    }
    return false;
}

std::string AdjustManager::GetPrefabPath(std::string path) const {
    if (!path.ends_with("_PC")) return path;
    // The search resumes at the erased spot, where the following text has moved in: "A_PC/B_PC"
    // becomes "A/B".
    for (size_t at = path.find("_PC"); at != std::string::npos; at = path.find("_PC", at))
        path.erase(at, 3);
    return path;
}

}  // namespace dh
