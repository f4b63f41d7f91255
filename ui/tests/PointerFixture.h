#pragma once
// A screen-sized canvas with an event system, targets made of an image and a component, and
// scripted pointer input played frame by frame on the engine clock.
#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "engine/testsupport/ScriptedPointer.h"

namespace dh::test {

class PointerFixture : public EngineFixture, protected ScriptedPointer {
  protected:
    PointerFixture() { MakeCanvas(200, 200); }

    double RealTime() const { return engine::Engine::Current().GetTime().realtimeSinceStartup; }
    // Steps the clock to exactly `when` (real seconds since start-up), pressing in that frame.
    void PressAtRealTime(glm::vec2 at, double when, double dt = 1.0 / 60.0) {
        while (RealTime() + dt < when - 1e-9) Step(dt);
        engine::Input::PressPointer(at);
        Step(when - RealTime());
    }
};

}  // namespace dh::test
