/*
 * Swings a UI element around a stored start pose with a sine wave. OnEnable records the pose and
 * resets the counters; Update advances the time, counts finished cycles, shrinks the amplitudes
 * and writes the pose anew from the start values, so errors do not add up. Finish and OnDisable
 * both put the start pose back.
 */
#include "effects/ShakeUI.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace dh {

void ShakeUI::Awake() {
    myTransform = &engine::EnsureRectTransform(GetGameObject());
}

void ShakeUI::ResetRun() {
    currentTime = 0;
    curCycle = 0;
    curPositonShake = positionShake;
    curAngleShake = angleShake;
    ApplyCycleCount();
}

void ShakeUI::ApplyCycleCount() {
    // Capped so that the conversion stays defined (a billion cycles never end anyway).
    if (fCycleCount > 0)
        cycleCount = static_cast<int32_t>(std::nearbyint(std::min(fCycleCount, 1e9f)));
}

void ShakeUI::OnEnable() {
    myTransform = &engine::EnsureRectTransform(GetGameObject());
    ResetRun();
    const glm::vec2 anchored = myTransform->AnchoredPosition();
    startAnchoredPosition3D = {anchored.x, anchored.y, myTransform->LocalPosition().z};
    startRotation_ = myTransform->Rotation();
    startAngles = glm::degrees(glm::eulerAngles(startRotation_));
}

void ShakeUI::Restart() {
    if (!Enabled()) {
        SetEnabled(true);
        return;
    }
    // The start pose is not recorded again, since the element may be in mid-swing.
    ResetRun();
    RestorePose();
}

void ShakeUI::SetAnchoredPosition3D(glm::vec3 p) {
    myTransform->SetAnchoredPosition({p.x, p.y});
    glm::vec3 local = myTransform->LocalPosition();
    local.z = p.z;
    myTransform->SetLocalPosition(local);
}

void ShakeUI::RestorePose() {
    if (!myTransform) return;
    SetAnchoredPosition3D(startAnchoredPosition3D);
    myTransform->SetRotation(startRotation_);
}

void ShakeUI::ShrinkAmplitudes() {
    if (fixShake) return;
    // With 6 cycles the share is 5/6 after the first and 1/6 during the last. It multiplies the
    // configured amplitude, not the current one, so the decay is linear.
    const float share = static_cast<float>(cycleCount - curCycle) / static_cast<float>(cycleCount);
    if (positionShake != glm::vec3(0)) curPositonShake = positionShake * share;
    if (angleShake != glm::vec3(0)) curAngleShake = angleShake * share;
}

void ShakeUI::Finish() {
    RestorePose();
    if (autoDisable) SetEnabled(false);
}

void ShakeUI::Update() {
    // Reached with a cycle count of 0 or less, or after the end when autoDisable is off.
    if (curCycle >= cycleCount) {
        if (autoDisable) SetEnabled(false);
        return;
    }
    if (!(cycleTime > 0)) {
        engine::Log::Error("ShakeUI: cycleTime must be above 0 on " + GetGameObject().Name());
        // Marks the run as done, so the error is not logged every frame when autoDisable is off.
        curCycle = cycleCount;
        Finish();
        return;
    }
    const engine::FrameTime& time = engine::Engine::Current().GetTime();
    currentTime += unscaleTime ? time.unscaledDeltaTime : time.deltaTime;
    // A long frame can finish several cycles: 0.5 s at a cycleTime of 0.2 counts two and leaves
    // about 0.1.
    while (currentTime >= cycleTime) {
        currentTime -= cycleTime;
        ++curCycle;
        if (curCycle >= cycleCount) {
            Finish();
            return;
        }
        ShrinkAmplitudes();
    }
    // Either factor brings the sine back to 0 at the end of a cycle, so the amplitude changes
    // without a jump.
    const float k = bothDir ? 2 * std::numbers::pi_v<float> : std::numbers::pi_v<float>;
    const float s = std::sin(currentTime * k / cycleTime);
    if (positionShake != glm::vec3(0))
        SetAnchoredPosition3D(startAnchoredPosition3D + curPositonShake * s);
    if (angleShake != glm::vec3(0))
        myTransform->SetRotation(glm::quat(glm::radians(startAngles + curAngleShake * s)));
}

}  // namespace dh
