#pragma once
// Scripted pointer input for tests: a screen-sized canvas with a raycaster and an event system,
// targets made of an image, and pointer actions played frame by frame on the current engine.
#include <glm/vec2.hpp>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"

namespace dh::test {

// Mixed into a test fixture (after the engine fixture, whose engine it uses as the current one).
class ScriptedPointer {
  protected:
    // Sets the screen size, clears the scripted input and makes the canvas and the event system.
    void MakeCanvas(int screenWidth, int screenHeight) {
        engine::Device::SetScreenSize(screenWidth, screenHeight);
        engine::Input::Reset();
        engine::Engine& engine = engine::Engine::Current();
        canvas = engine.CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        engine.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    }
    // A rectangle (lower-left corner and size, in screen pixels) with an image under `parent`.
    engine::GameObject* Box(engine::GameObject* parent, const std::string& name, float x, float y,
                            float w, float h) {
        auto* go = engine::Engine::Current().CreateGameObject(name);
        go->GetTransform().SetParent(&parent->GetTransform(), false);
        auto& rect = engine::EnsureRectTransform(*go);
        rect.SetPivot({0, 0});
        rect.SetLayout({0, 0}, {0, 0}, {w, h}, {x, y});
        go->AddComponent<engine::Image>();
        return go;
    }
    // Steps frames until every scripted action has been applied.
    void Play() {
        while (engine::Input::HasPendingActions()) engine::Engine::Current().Step(1.0 / 60.0);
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

    engine::GameObject* canvas = nullptr;
};

}  // namespace dh::test
