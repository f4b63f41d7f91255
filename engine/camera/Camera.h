#pragma once
// A camera that sees the UI: Render() draws every canvas through the software UI renderer into
// its target texture. UI world units are screen pixels (root canvases cover the screen); the
// camera's view is the whole screen, stretched over a target of another size, so world points
// map to target pixels scaled by target size / screen size (one to one without a target),
// origin at the lower left.
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/camera/RenderTexture.h"
#include "engine/core/Component.h"

namespace dh::engine {

class Camera : public Component {
  public:
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
    // Null: no target; Render then draws nothing.
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }
    // What the target is cleared to before drawing (transparent black by default).
    glm::vec4 BackgroundColor() const { return background_; }
    void SetBackgroundColor(glm::vec4 color) { background_ = color; }

    // The layers the camera draws: bit n for layer n (everything by default).
    uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }

    // Draws the UI on the culling mask's layers into the target; false without one.
    bool Render();
    // The screen point of a world point (z is kept as the distance).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The target's size, or the device screen's without one.
    int PixelWidth() const;
    int PixelHeight() const;

  private:
    std::shared_ptr<RenderTexture> target_;
    glm::vec4 background_{0, 0, 0, 0};
    uint32_t cullingMask_ = ~0u;
};

}  // namespace dh::engine
