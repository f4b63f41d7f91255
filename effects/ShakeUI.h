#pragma once
// A decaying oscillation of a UI element: for `cycleCount` cycles of `cycleTime` seconds its
// anchored position and world angles swing around where they were when the component was
// enabled, the amplitudes shrinking after each cycle (unless fixShake), and it ends exactly at
// that pose. Then it disables itself (autoDisable).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace dh {

class ShakeUI : public engine::Component {
  public:
    glm::vec3 positionShake{0};
    glm::vec3 angleShake{0};  // degrees
    float cycleTime = 0.2f;
    int32_t cycleCount = 6;
    bool fixShake = false;
    bool unscaleTime = false;
    // True: a full swing to both sides per cycle; false: one swing to one side.
    bool bothDir = true;
    // Above 0: overrides cycleCount, rounded to the nearest integer (halves to even).
    float fCycleCount = 0;
    bool autoDisable = true;

    float currentTime = 0;
    int32_t curCycle = 0;
    glm::vec3 curPositonShake{0};
    glm::vec3 curAngleShake{0};
    glm::vec3 startAnchoredPosition3D{0};
    glm::vec3 startAngles{0};
    engine::RectTransform* myTransform = nullptr;

    void Restart();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { RestorePose(); }
    void Update() override;

  private:
    void ResetRun();
    void ApplyCycleCount();
    void RestorePose();
    void ShrinkAmplitudes();
    void Finish();
    void SetAnchoredPosition3D(glm::vec3 p);

    glm::quat startRotation_{1, 0, 0, 0};  // the exact start rotation, restored at the end
};

}  // namespace dh
