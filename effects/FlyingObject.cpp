/*
 * Moves the object by computing its position afresh each frame from elapsed time, not by adding up
 * steps. A start call goes through BeginFlight, which clears the old flight, draws the per-flight
 * random values and can refuse; the caller then fixes both end points, places the object and rolls
 * the bow plane. Update eases the progress, optionally re-aims, combines the two curves and hands
 * over to the callback on arrival. All random draws come from the one generator, so changing their
 * order or number changes what a given seed produces.
 */
#include "effects/FlyingObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

// Serves two purposes: the shortest distance worth a flight, and the smallest step that still
// turns the object.
constexpr float kMinFlight = 0.01f;

// The rotation whose forward (z) axis points along `forward`, its up (y) axis as close to `up`
// as the forward allows; the identity for a zero forward.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const float length = glm::length(forward);
    // Written as a negation so that a NaN length also gives the identity.
    if (!(length > 0)) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / length;
    glm::vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Forward along up: any right-angled frame around the forward axis serves.
        right = glm::cross(std::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
    }
    right = glm::normalize(right);
    // Both factors are perpendicular unit vectors, so this needs no normalising, and right, u, f
    // form the right-handed frame quat_cast needs.
    const glm::vec3 u = glm::cross(f, right);
    return glm::quat_cast(glm::mat3(right, u, f));
}

}  // namespace

const std::array<const char*, 10> FlyingObject::OptimizedGameObjectKeys = {
    "Root",          "Bip001 Head",   "B_Chest",    "Bip001 R Hand", "Bip001 L Hand",
    "Bip001 R Foot", "Bip001 L Foot", "B_Weapon_R", "B_Weapon_L",    "Top"};

// Equal or reversed bounds return a without using up a draw, so a zero-sized box does not advance
// the generator.
float FlyingObject::Uniform(float a, float b) {
    if (!(b > a)) return a;
    return std::uniform_real_distribution<float>(a, b)(random_);
}

// Draws each axis separately. The extents are half sizes of either sign: centre 10 with extent 2
// or -2 gives 8 to 12.
glm::vec3 FlyingObject::InBox(glm::vec3 centre, glm::vec3 halfExtents) {
    for (int i = 0; i < 3; ++i) {
        const float h = std::abs(halfExtents[i]);
        centre[i] = Uniform(centre[i] - h, centre[i] + h);
    }
    return centre;
}

// Ends the flight without calling back. The callback, info, duration and target reference survive
// for the next start.
void FlyingObject::Reset() {
    mActive = false;
    mTimeFlied = 0;
    mTargetPos = glm::vec3(0);
}

void FlyingObject::SetCallBack(FlyFinishCB cb, int _info) {
    m_FlyFinishCB = std::move(cb);
    info = _info;
}

// Resets before it checks, so a refused start also cancels a flight in progress. The distance
// tested is between the raw points, before any box randomising.
bool FlyingObject::BeginFlight(glm::vec3 from, glm::vec3 to, float inDuration) {
    Reset();
    _rand = Uniform(0, 1);
    if (enableRandomTargetPos) {
        const float radius = Uniform(0, std::max(0.0f, randomTargetPosRadius));
        // Whole degrees 0 to 359; 360 is left out because it would repeat 0. A radius of 5 at 90
        // degrees gives an offset of (0, 5), which FollowTarget applies.
        const float degrees =
            static_cast<float>(std::uniform_int_distribution<int>(0, 359)(random_));
        posOffset.x = radius * std::cos(glm::radians(degrees));
        posOffset.y = radius * std::sin(glm::radians(degrees));
    }
    duration = enableRandomDuration ? Uniform(std::min(durationLeft, durationRight),
                                              std::max(durationLeft, durationRight))
                                    : inDuration;
    if (glm::distance(from, to) < kMinFlight || !(duration > 0)) return false;
    mActive = true;
    return true;
}

// Rolling about z is enough because Update's frame later turns z onto the flight line. The two
// limits may come in either order.
void FlyingObject::RollBowPlane() {
    const float low = std::min(rotationAngleMinMax.x, rotationAngleMinMax.y);
    const float high = std::max(rotationAngleMinMax.x, rotationAngleMinMax.y);
    mFlyAngleRotation = glm::angleAxis(glm::radians(Uniform(low, high)), glm::vec3(0, 0, 1));
}

void FlyingObject::StartFlyByTrans(engine::GameObject* startTrans, engine::GameObject* to,
                                   float inDuration, bool reverse) {
    if (!to || !startTrans) {
        engine::Log::Error("FlyingObject.StartFlyByTrans: no " +
                           std::string(!to ? "target" : "start") + " object, " +
                           GetGameObject().Name() + " does not fly");
        return;
    }
    // Both positions are read before Place moves anything, since AutoStart passes this very object
    // as the start.
    const glm::vec3 from = startTrans->GetTransform().Position();
    const glm::vec3 toPos = to->GetTransform().Position();
    if (!BeginFlight(from, toPos, inDuration)) return;
    // A reversed flight uses the exact object positions; the start and target boxes apply to the
    // forward direction only.
    if (reverse) {
        targetTrans = startTrans;
        mTargetPos = from;
        mStartPos = toPos;
    } else {
        targetTrans = to;
        mTargetPos = InBox(toPos + mTargetStartPos, mTargetPosCube);
        mStartPos = InBox(from, mStartPosCube);
    }
    Place(mStartPos);
    RollBowPlane();
}

void FlyingObject::StartFlyByPos(glm::vec3 startPos, glm::vec3 endPos, float inDuration) {
    if (!BeginFlight(startPos, endPos, inDuration)) return;
    // Clearing the target makes FollowTarget aim at defaultTargetPosByPos instead of an object
    // from an earlier flight.
    targetTrans = nullptr;
    defaultTargetPosByPos = endPos;
    mTargetPos = InBox(endPos + mTargetStartPos, mTargetPosCube);
    mStartPos = InBox(startPos, mStartPosCube);
    Place(mStartPos);
    RollBowPlane();
}

void FlyingObject::Place(glm::vec3 position) {
    if (UseForUi) position.z = 0;
    GetTransform().SetPosition(position);
}

void FlyingObject::AutoStart(const char* error) {
    if (!targetTrans) {
        engine::Log::Error(error + GetGameObject().Name());
        return;
    }
    StartFlyByTrans(&GetGameObject(), targetTrans.Get(), duration, false);
}

void FlyingObject::Start() {
    if (playOnStart) AutoStart("除编辑模式以外, 请将playOnStart关闭 ");
}

void FlyingObject::OnEnable() {
    if (playOnEnable) AutoStart("除编辑模式以外, 请将playOnEnbale关闭 ");
}

// Replaces the aim chosen by the start call, box offset included, from the first update on.
void FlyingObject::FollowTarget() {
    const glm::vec3 offset = enableRandomTargetPos ? posOffset : glm::vec3(0);
    if (engine::GameObject* target = targetTrans.Get())
        mTargetPos = target->GetTransform().Position() + offset;
    else if (mTargetPos != glm::vec3(0))
        mTargetPos = defaultTargetPosByPos + offset;
}

void FlyingObject::Update() {
    if (!mActive || !(duration > 0)) return;
    mTimeFlied += engine::Engine::Current().GetTime().deltaTime;
    // The clamp makes an overshooting last frame land on the end of the curves: 2.1 s into a 2 s
    // flight still gives 1.
    const float t = std::clamp(mTimeFlied / duration, 0.0f, 1.0f);
    const float p = engine::EvaluateEase(easingType, t, 1, 0, 0);
    if (follow) FollowTarget();

    const glm::vec3 line = mTargetPos - mStartPos;
    const float d = glm::length(line);
    // With -z as up, a line in the XY plane bows towards -z at roll 0 and within the plane at roll
    // 90. Flying from the origin to (10, 0, 0) at roll 90, with curve values 0.5 and 0.2, gives
    // (5, 2, 0).
    const glm::quat frame = LookRotation(line, glm::vec3(0, 0, -1));
    const float along = d * distanceCurve.Evaluate(p, _rand);
    const float side = d * rotationCurve.Evaluate(p, _rand);
    const glm::vec3 bow = mFlyAngleRotation * glm::vec3(0, 1, 0);
    // The frame turns (0, 0, 1) onto the line; the line's own direction keeps arrival exact.
    const glm::vec3 forward = d > 0 ? line / d : glm::vec3(0, 0, 1);
    const glm::vec3 next = mStartPos + forward * along + frame * bow * side;

    engine::Transform& transform = GetTransform();
    if (!UseForUi) {
        // Must be measured before Place, while the transform still holds the previous position.
        // Shorter steps keep the old facing.
        const glm::vec3 step = next - transform.Position();
        if (glm::length(step) >= kMinFlight)
            transform.SetRotation(LookRotation(step, glm::vec3(0, 1, 0)));
    }
    Place(next);

    if (mTimeFlied > duration) {
        // Reset first: a callback that starts the next flight keeps it.
        FlyFinishCB cb = m_FlyFinishCB;
        Reset();
        if (cb) cb(GetGameObject(), info);
    }
}

}  // namespace dh
