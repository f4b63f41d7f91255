#pragma once
// A camera shake: for `duration` seconds of game time the camera object "RecollectionArenas/
// Camera" is moved every frame (after the regular step) by a random offset within
// +/- magnitude per axis, scaled down along `curve` from 1 to 0; then it is back where it was.
// One instance, added to the camera object on first use.
#include <glm/vec3.hpp>
#include <random>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"

namespace dh {

class RecollectCameraShake : public engine::Component {
  public:
    static constexpr const char* kCameraPath = "RecollectionArenas/Camera";

    glm::vec3 magnitude{0};
    float duration = 0;
    double start = 0;     // game time the shake began
    glm::vec3 offset{0};  // applied to the camera now
    engine::AnimationCurve curve;

    // Shakes the camera; logs and does nothing without the camera object or a positive duration.
    static void Shake(glm::vec3 aMagnitude, float aDuration);

    void SetRandomSeed(uint32_t seed) { random_.seed(seed); }

  protected:
    void LateUpdate() override;

  private:
    void Begin(glm::vec3 aMagnitude, float aDuration);
    void RemoveOffset();

    std::mt19937 random_{std::random_device{}()};
};

}  // namespace dh
