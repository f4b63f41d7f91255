#pragma once
// Scales a root canvas: constant pixel size, or scale with the screen size against a
// reference resolution (matching width, height or a log-space blend of both; expand; shrink).
#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace dh::engine {

class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode UiScaleMode() const { return scaleMode_; }
    void SetUiScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    ScreenMatchMode MatchMode() const { return matchMode_; }
    void SetMatchMode(ScreenMatchMode mode) { matchMode_ = mode; }
    glm::vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 resolution) { referenceResolution_ = resolution; }
    // 0 matches the width, 1 the height.
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) { match_ = match; }
    // Used in constant pixel size mode.
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor) { scaleFactor_ = factor; }

    float ComputeScaleFactor(glm::vec2 screen) const;

  private:
    ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    glm::vec2 referenceResolution_{800, 600};
    float match_ = 0;
    float scaleFactor_ = 1;
};

}  // namespace dh::engine
