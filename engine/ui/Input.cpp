/*
 * Plays queued pointer and text actions as if they were live input. Callers queue actions, a hook
 * at the frame start applies at most one of them per frame, and the getters report the resulting
 * state until the next frame. The hook is added once, on first use with an engine.
 */
#include "engine/ui/Input.h"

#include <deque>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh::engine {
namespace {

// Type uses only `text`; the other kinds use only `position`.
struct Action {
    enum class Kind { Press, Move, Release, Type } kind;
    glm::vec2 position;
    std::string text;
};

struct PointerState {
    bool hooked = false;  // the engine's frame start advances the queue
    int64_t frame = -1;   // the frame the state belongs to
    std::deque<Action> queue;
    glm::vec2 position{0};
    glm::vec2 delta{0};
    bool pressed = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
    bool moved = false;
    std::string typed;  // this frame's text
};

// One per engine: a new engine starts with a fresh pointer.
PointerState& State() {
    return Services::Current().Get<PointerState>();
}

// The frame start of the current engine advances the pointer.
void Attach() {
    PointerState& s = State();
    if (s.hooked) return;
    s.hooked = true;
    Engine::Current().AddFrameHook(FrameHook::BeforeUpdate, [] { Input::BeginFrame(); });
}

void Queue(Action::Kind kind, glm::vec2 position, std::string text = {}) {
    Attach();
    State().queue.push_back({kind, position, std::move(text)});
}

PointerState& Current() {
    // Unlike Queue, a query checks for an engine first and adds no hook when there is none.
    if (Engine::HasCurrent()) Attach();
    return State();
}

}  // namespace

void Input::PressPointer(glm::vec2 screen) {
    Queue(Action::Kind::Press, screen);
}
void Input::MovePointer(glm::vec2 screen) {
    Queue(Action::Kind::Move, screen);
}
void Input::ReleasePointer(glm::vec2 screen) {
    Queue(Action::Kind::Release, screen);
}
// The two actions are applied in successive frames, so no frame sees both the press and the
// release.
void Input::ClickPointer(glm::vec2 screen) {
    PressPointer(screen);
    ReleasePointer(screen);
}
void Input::TypeText(std::string text) {
    Queue(Action::Kind::Type, {}, std::move(text));
}
bool Input::HasPendingActions() {
    return !Current().queue.empty();
}

void Input::BeginFrame() {
    PointerState& s = Current();
    const int64_t frame = Engine::Current().GetTime().frameCount;
    // A second call in the same frame must do nothing, or it would take another action and wipe
    // the down and up flags before they were read.
    if (s.frame == frame) return;
    s.frame = frame;
    s.down = s.up = s.moved = false;
    s.delta = {0, 0};
    s.typed.clear();
    if (s.queue.empty()) return;
    Action a = std::move(s.queue.front());
    s.queue.pop_front();
    // Returns before the position is used: a text action carries a zero position, which would
    // otherwise move the pointer.
    if (a.kind == Action::Kind::Type) {
        s.typed = std::move(a.text);
        return;
    }
    s.delta = a.position - s.position;
    s.moved = s.delta != glm::vec2(0);
    s.position = a.position;
    // A press while already pressed, or a release while not pressed, only moves the pointer and
    // raises no flag.
    if (a.kind == Action::Kind::Press && !s.pressed) s.pressed = s.down = true;
    if (a.kind == Action::Kind::Release && s.pressed) {
        s.pressed = false;
        s.up = true;
    }
}

const std::string& Input::InputString() {
    return Current().typed;
}
glm::vec2 Input::MousePosition() {
    return Current().position;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && Current().pressed;
}
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && Current().down;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && Current().up;
}
int Input::TouchCount() {
    // The release frame still counts as one touch so that its Ended phase can be read.
    return Current().pressed || Current().up ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const PointerState& s = Current();
    Touch t;
    if (index != 0 || TouchCount() == 0) return t;
    t.position = s.position;
    t.deltaPosition = s.delta;
    // Down and up outrank movement: a press that also jumps to a new position reports Began, with
    // the jump in deltaPosition.
    t.phase = s.down    ? TouchPhase::Began
              : s.up    ? TouchPhase::Ended
              : s.moved ? TouchPhase::Moved
                        : TouchPhase::Stationary;
    return t;
}

void Input::Reset() {
    // Saved because clearing it would make the next use add a second hook.
    const bool hooked = State().hooked;
    State() = PointerState{};
    State().hooked = hooked;  // the frame hook of that engine stays in place
}

}  // namespace dh::engine
