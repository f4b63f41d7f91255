/*
 * Shakes a camera by adding a random offset to its position each frame and taking that offset away
 * before the next one. Shake finds the camera object, adds the component if needed and calls
 * Begin; LateUpdate then runs until the time is up and disables the component.
 */
#include "effects/RecollectCameraShake.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace dh {

void RecollectCameraShake::Shake(glm::vec3 aMagnitude, float aDuration) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(aDuration > 0) || !std::isfinite(aDuration)) {
        engine::Log::Warning("RecollectCameraShake: the duration must be above 0; no shake");
        return;
    }
    engine::GameObject* camera = engine::GameObject::Find(kCameraPath);
    if (!camera) {
        engine::Log::Error(std::string("RecollectCameraShake: no camera object ") + kCameraPath);
        return;
    }
    auto* shake = camera->GetComponent<RecollectCameraShake>();
    if (!shake) shake = camera->AddComponent<RecollectCameraShake>();
    shake->Begin(aMagnitude, aDuration);
}

void RecollectCameraShake::Begin(glm::vec3 aMagnitude, float aDuration) {
    magnitude = aMagnitude;
    duration = aDuration;
    start = engine::Engine::Current().GetTime().time;
    // A shake may still be running; its offset must go before the new one starts.
    RemoveOffset();
    SetEnabled(true);
    curve = engine::AnimationCurve::Linear(0, 1, 1, 0);
}

void RecollectCameraShake::RemoveOffset() {
    engine::Transform& t = GetTransform();
    // Subtracts the offset instead of restoring a saved position, so movement by other code
    // survives.
    t.SetPosition(t.Position() - offset);
    offset = glm::vec3(0);
}

void RecollectCameraShake::LateUpdate() {
    RemoveOffset();
    const double now = engine::Engine::Current().GetTime().time;
    const float t = duration > 0 ? static_cast<float>((now - start) / duration) : 2.0f;
    if (!(t <= 1)) {
        SetEnabled(false);
        return;
    }
    // With duration 2 and 0.5 s elapsed, t is 0.25 and the scale 0.75, so a magnitude of 4 gives
    // at most 3 either way.
    const float scale = curve.Evaluate(t);
    for (int axis = 0; axis < 3; ++axis) {
        const float m = std::abs(magnitude[axis]);
        const float r = m > 0 ? std::uniform_real_distribution<float>(-m, m)(random_) : 0.0f;
        offset[axis] = r * scale;
    }
    engine::Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + offset);
}

}  // namespace dh
