#pragma once
// The pointer as the game reads it, driven by scripts (tests and bots): press, move and
// release at screen positions (pixels, origin bottom-left). Scripted actions queue up and
// take effect one per frame, at the start of the frame, so every action is seen by one whole
// frame: the frame of a press reads GetMouseButtonDown(0) and a touch in its Began phase.
// The pointer is mouse button 0 and touch 0 at once.
#include <glm/vec2.hpp>
#include <string>

namespace dh::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Stationary;
};

class Input {
  public:
    static void PressPointer(glm::vec2 screen);
    static void MovePointer(glm::vec2 screen);
    static void ReleasePointer(glm::vec2 screen);
    // Press, then release at the same place one frame later.
    static void ClickPointer(glm::vec2 screen);
    // Keyboard text typed in one frame (UTF-8; "\b" deletes, "\n" submits).
    static void TypeText(std::string text);
    // Whether scripted actions are still waiting for their frames.
    static bool HasPendingActions();

    static glm::vec2 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // 1 while the pointer is pressed and in the frame it is released, else 0.
    static int TouchCount();
    static Touch GetTouch(int index);
    // The text typed this frame.
    static const std::string& InputString();

    // Applies the next queued action for the current frame (once per frame, however often
    // it is called; the engine's frame start calls it).
    static void BeginFrame();
    // Back to a released pointer at the origin, nothing queued.
    static void Reset();
};

}  // namespace dh::engine
