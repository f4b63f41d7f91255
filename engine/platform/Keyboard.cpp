#include "engine/platform/Keyboard.h"

#include <map>

#include "engine/core/Engine.h"

namespace dh::engine {
namespace {

// The frame of one engine; outside a running engine every press falls in the same frame.
struct Frame {
    const Engine* engine = nullptr;
    int64_t count = 0;
    bool operator==(const Frame&) const = default;
};

Frame CurrentFrame() {
    if (!Engine::HasCurrent()) return {};
    const Engine& engine = Engine::Current();
    return {&engine, engine.GetTime().frameCount};
}

std::map<int32_t, Frame>& LastDown() {
    static std::map<int32_t, Frame> lastDown;
    return lastDown;
}

}  // namespace

void Keyboard::PressDown(int32_t keyCode) {
    LastDown()[keyCode] = CurrentFrame();
}

bool Keyboard::GetKeyDown(int32_t keyCode) {
    auto it = LastDown().find(keyCode);
    return it != LastDown().end() && it->second == CurrentFrame();
}

}  // namespace dh::engine
