#include "engine/ui/Input.h"

#include <deque>

#include "engine/core/Engine.h"

namespace dh::engine {
namespace {

struct Action {
    enum class Kind { Press, Move, Release, Type } kind;
    glm::vec2 position;
    std::string text;
};

struct PointerState {
    uint64_t engineGeneration = 0;  // the engine whose frames advance the queue
    int64_t frame = -1;             // the frame the state belongs to
    std::deque<Action> queue;
    glm::vec2 position{0};
    glm::vec2 delta{0};
    bool pressed = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
    bool moved = false;
    std::string typed;  // this frame's text
};

PointerState& State() {
    static PointerState state;
    return state;
}

// A new engine starts with a fresh pointer; the frame start of the current engine advances it.
void Attach() {
    PointerState& s = State();
    Engine& engine = Engine::Current();
    if (s.engineGeneration == engine.Generation()) return;
    s = PointerState{};
    s.engineGeneration = engine.Generation();
    engine.AddFrameHook(FrameHook::BeforeUpdate, [] { Input::BeginFrame(); });
}

void Queue(Action::Kind kind, glm::vec2 position, std::string text = {}) {
    Attach();
    State().queue.push_back({kind, position, std::move(text)});
}

PointerState& Current() {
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
    if (s.frame == frame) return;
    s.frame = frame;
    s.down = s.up = s.moved = false;
    s.delta = {0, 0};
    s.typed.clear();
    if (s.queue.empty()) return;
    Action a = std::move(s.queue.front());
    s.queue.pop_front();
    if (a.kind == Action::Kind::Type) {
        s.typed = std::move(a.text);
        return;
    }
    s.delta = a.position - s.position;
    s.moved = s.delta != glm::vec2(0);
    s.position = a.position;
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
    return Current().pressed || Current().up ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const PointerState& s = Current();
    Touch t;
    if (index != 0 || TouchCount() == 0) return t;
    t.position = s.position;
    t.deltaPosition = s.delta;
    t.phase = s.down    ? TouchPhase::Began
              : s.up    ? TouchPhase::Ended
              : s.moved ? TouchPhase::Moved
                        : TouchPhase::Stationary;
    return t;
}

void Input::Reset() {
    const uint64_t generation = State().engineGeneration;
    State() = PointerState{};
    State().engineGeneration = generation;  // the frame hook of that engine stays in place
}

}  // namespace dh::engine
