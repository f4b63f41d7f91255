/*
 * These tests shake a camera through the static Shake call and follow its position frame by frame.
 * Shake takes no camera: it looks one up by object path and puts its component there, so the tests
 * build that path first or leave it out on purpose. The offsets vary, so the checks use bounds
 * that shrink with time and an exact return to the start.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/RecollectCameraShake.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

// Supplies the camera under the parent name the lookup expects, at (1, 2, 3), so that a wrong
// reset to the origin would be noticed.
class RecollectCameraShakeTest : public test::EngineFixture {
  protected:
    engine::GameObject* MakeCamera() {
        engine::GameObject* arena = engine::GameObject::Create("RecollectionArenas");
        engine::GameObject* camera = engine::GameObject::Create("Camera");
        camera->GetTransform().SetParent(&arena->GetTransform());
        camera->GetTransform().SetPosition({1, 2, 3});
        return camera;
    }
};

TEST_F(RecollectCameraShakeTest, OffsetsShrinkAlongTheCurveAndTheCameraEndsWhereItWas) {
    engine::GameObject* camera = MakeCamera();
    RecollectCameraShake::Shake({1, 2, 0}, 1);
    auto* shake = camera->GetComponent<RecollectCameraShake>();
    ASSERT_NE(shake, nullptr);
    bool moved = false;
    for (int frame = 1; frame <= 4; ++frame) {
        Step(0.25);
        const glm::vec3 off = camera->GetTransform().Position() - glm::vec3(1, 2, 3);
        // The bound falls linearly over the one-second duration: after frame 1 it is 0.75 of the
        // magnitude, so x may be off by 0.75 and y by 1.5, and after frame 4 it is 0.
        const float scale = 1 - frame * 0.25f;
        EXPECT_LE(std::abs(off.x), 1 * scale + 1e-5f) << frame;
        EXPECT_LE(std::abs(off.y), 2 * scale + 1e-5f) << frame;
        EXPECT_NEAR(off.z, 0, 1e-6f);
        // A camera that never moved would satisfy all the bounds, so at least one real offset is
        // required as well.
        moved = moved || off != glm::vec3(0);
    }
    EXPECT_TRUE(moved);
    Step(0.25);
    EXPECT_FALSE(shake->Enabled());
    const glm::vec3 end = camera->GetTransform().Position();
    EXPECT_NEAR(end.x, 1, 1e-6f);
    EXPECT_NEAR(end.y, 2, 1e-6f);
    EXPECT_EQ(end.z, 3);
}

TEST_F(RecollectCameraShakeTest, ANewShakeTakesBackTheOldOffsetFirstAndReusesTheComponent) {
    engine::GameObject* camera = MakeCamera();
    RecollectCameraShake::Shake({5, 5, 5}, 2);
    Step(0.25);
    // If the old offset were not removed first, the displaced position would become the new
    // resting place and the camera would drift with each shake.
    RecollectCameraShake::Shake({0, 0, 0}, 1);  // no magnitude: the camera stays put
    EXPECT_EQ(camera->GetComponents<RecollectCameraShake>().size(), 1u);
    const glm::vec3 p = camera->GetTransform().Position();
    EXPECT_NEAR(glm::distance(p, glm::vec3(1, 2, 3)), 0, 1e-5f);
    Step(0.25);
    EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), glm::vec3(1, 2, 3)), 0, 1e-5f);
}

TEST_F(RecollectCameraShakeTest, NoCameraOrNoDurationIsLoggedAndNothingShakes) {
    RecollectCameraShake::Shake({1, 1, 1}, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "RecollectCameraShake: no camera object RecollectionArenas/Camera"));
    engine::GameObject* camera = MakeCamera();
    RecollectCameraShake::Shake({1, 1, 1}, 0);
    RecollectCameraShake::Shake({1, 1, 1}, -2);
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Warning,
                              "RecollectCameraShake: the duration must be above 0"),
              2u);
    // Durations of 0 and below are turned away before a component is added.
    EXPECT_EQ(camera->GetComponent<RecollectCameraShake>(), nullptr);
}

}  // namespace
}  // namespace dh
