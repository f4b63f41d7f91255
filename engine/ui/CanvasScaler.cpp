#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace dh::engine {

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
    if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0) return 1;
    const glm::vec2 ratio = screen / referenceResolution_;
    switch (matchMode_) {
        case ScreenMatchMode::Expand:
            return std::min(ratio.x, ratio.y);
        case ScreenMatchMode::Shrink:
            return std::max(ratio.x, ratio.y);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space keeps a half-way match symmetric (2x wider and 2x shorter gives 1).
    const float w = std::log2(ratio.x), h = std::log2(ratio.y);
    const float m = std::clamp(match_, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

}  // namespace dh::engine
