#pragma once
// A screen-sized canvas with an event system, targets made of an image and a component, and
// scripted pointer input played frame by frame on the engine clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/RectTransform.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"

namespace dh::test {

class PointerFixture : public EngineFixture {
  protected:
    PointerFixture() {
        engine::Device::SetScreenSize(200, 200);
        engine::Input::Reset();
        canvas = Engine().CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        Engine().CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // A rectangle (lower-left corner and size, in screen pixels) with an image under `parent`.
    engine::GameObject* Box(engine::GameObject* parent, const std::string& name, float x, float y,
                            float w, float h) {
        auto* go = Engine().CreateGameObject(name);
        go->GetTransform().SetParent(&parent->GetTransform(), false);
        auto& rect = engine::EnsureRectTransform(*go);
        rect.SetPivot({0, 0});
        rect.SetLayout({0, 0}, {0, 0}, {w, h}, {x, y});
        go->AddComponent<engine::Image>();
        return go;
    }
    // Steps frames until every scripted action has been applied.
    void Play() {
        while (engine::Input::HasPendingActions()) Step();
    }
    void Press(glm::vec2 at) {
        engine::Input::PressPointer(at);
        Play();
    }
    void Release(glm::vec2 at) {
        engine::Input::ReleasePointer(at);
        Play();
    }
    void Click(glm::vec2 at) {
        engine::Input::ClickPointer(at);
        Play();
    }
    void Move(glm::vec2 to) {
        engine::Input::MovePointer(to);
        Play();
    }
    double RealTime() const { return engine::Engine::Current().GetTime().realtimeSinceStartup; }
    // Steps the clock to exactly `when` (real seconds since start-up), pressing in that frame.
    void PressAtRealTime(glm::vec2 at, double when, double dt = 1.0 / 60.0) {
        while (RealTime() + dt < when - 1e-9) Step(dt);
        engine::Input::PressPointer(at);
        Step(when - RealTime());
    }

    engine::GameObject* canvas = nullptr;
};

}  // namespace dh::test
