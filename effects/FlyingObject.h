#pragma once
// Moves its object (a projectile, a coin, a sparkle) from a start point to a target point over
// a set time. Two curves over the eased progress shape the path: how far along the straight
// line it has got (distanceCurve) and how far it bows out sideways (rotationCurve), both as
// fractions of the flight distance, in a plane rolled by a random angle around the line. It
// can follow a moving target, randomise its start, end, duration and bow plane, works in world
// space or flattened onto the UI plane (UseForUi), and reports its arrival through a callback.
#include <array>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <random>
#include <string>

#include "engine/anim/MinMaxCurve.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"

namespace dh {

struct FlyingObjectTimeEvent {
    float endTime = 1;
    engine::Ref<engine::GameObject> fxRoot;
};

class FlyingObject : public engine::Component {
  public:
    // The arrival callback: the flying object's own object and the `info` given with it.
    using FlyFinishCB = std::function<void(engine::GameObject& obj, int info)>;

    // Anchor names of a model, in this order; carried for the effects that attach to them.
    static const std::array<const char*, 10> OptimizedGameObjectKeys;

    engine::MinMaxCurve rotationCurve{1, engine::AnimationCurve::Linear(0, 0, 1, 0)};
    engine::MinMaxCurve distanceCurve{1, engine::AnimationCurve::Linear(0, 0, 1, 1)};
    glm::vec2 rotationAngleMinMax{0};  // degrees
    engine::Ease easingType = engine::Ease::Linear;
    engine::Ref<engine::GameObject> targetTrans;
    glm::vec3 posOffset{0};
    float duration = 2;
    bool enableRandomDuration = false;
    float durationLeft = 1;
    float durationRight = 2;
    bool follow = true;
    bool enableRandomTargetPos = false;
    float randomTargetPosRadius = 5;
    bool playOnStart = false;
    bool playOnEnable = false;
    glm::vec3 mStartPosCube{0};
    glm::vec3 mTargetPosCube{0};
    glm::vec3 mTargetStartPos{0};
    bool UseForUi = false;
    std::map<std::string, FlyingObjectTimeEvent> TimeEventDict;

    // Flight state.
    bool mActive = false;
    float mTimeFlied = 0;
    glm::vec3 mStartPos{0};
    glm::vec3 mTargetPos{0};
    glm::vec3 defaultTargetPosByPos{0};
    glm::quat mFlyAngleRotation{1, 0, 0, 0};
    float _rand = 0;
    FlyFinishCB m_FlyFinishCB;
    int info = -1;

    // A flight between two objects (`to` is required); reversed, from `to` back to `startTrans`.
    void StartFlyByTrans(engine::GameObject* startTrans, engine::GameObject* to, float inDuration,
                         bool reverse);
    void StartFlyByPos(glm::vec3 startPos, glm::vec3 endPos, float inDuration);
    void SetCallBack(FlyFinishCB cb, int _info);
    void Reset();
    std::array<engine::Ref<engine::GameObject>, 20>& allDummyPos() { return allDummyPos_; }
    void BindingTransform() {}
    void Simulate() {}

    // Makes the random draws repeatable (tests).
    void SetRandomSeed(uint32_t seed) { random_.seed(seed); }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override { Reset(); }
    void Update() override;

  private:
    // Steps 1 to 4 of every start; false when there is no flight.
    bool BeginFlight(glm::vec3 from, glm::vec3 to, float inDuration);
    void RollBowPlane();
    glm::vec3 InBox(glm::vec3 centre, glm::vec3 halfExtents);
    float Uniform(float a, float b);
    void AutoStart(const char* error);
    void FollowTarget();
    void Place(glm::vec3 position);

    std::array<engine::Ref<engine::GameObject>, 20> allDummyPos_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace dh
