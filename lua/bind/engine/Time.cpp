// Time: the frame time of the engine.
#include "engine/core/Engine.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

// Exposes the engine's frame time to scripts as static properties. Each read fetches the current
// engine and its time again, so scripts see the value of the moment and nothing is cached here.
// The time scale is the one value that can also be written, and that goes through the engine's own
// setter.
engine::Engine& E() {
    return engine::Engine::Current();
}

template <class F>
int TimeValue(lua_State* L, F get) {
    // Push is chosen by the type of the field the getter returns, so the frame count needs no code
    // of its own.
    Push(L, get(E().GetTime()));
    return 1;
}
int DeltaTime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.deltaTime; });
}
int UnscaledDeltaTime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.unscaledDeltaTime; });
}
int FixedDeltaTime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.fixedDeltaTime; });
}
int TimeSinceStart(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.time; });
}
int Realtime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.realtimeSinceStartup; });
}
int FrameCount(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.frameCount; });
}
int TimeScale(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.timeScale; });
}
int SetTimeScale(lua_State* L) {
    // A static property has no object argument, so the new value is in slot 1.
    E().SetTimeScale(static_cast<float>(luaL_checknumber(L, 1)));
    return 0;
}

}  // namespace

void BindTime(lua_State* L) {
    ClassBuilder(L, "Time", "Frame time of the engine")
        .StaticProperty("deltaTime", DeltaTime, nullptr, "number")
        .StaticProperty("unscaledDeltaTime", UnscaledDeltaTime, nullptr, "number")
        .StaticProperty("fixedDeltaTime", FixedDeltaTime, nullptr, "number")
        .StaticProperty("time", TimeSinceStart, nullptr, "number")
        .StaticProperty("realtimeSinceStartup", Realtime, nullptr, "number")
        .StaticProperty("frameCount", FrameCount, nullptr, "integer")
        .StaticProperty("timeScale", TimeScale, SetTimeScale, "number");
}

}  // namespace dh::lua
