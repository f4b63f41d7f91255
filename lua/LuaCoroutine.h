#pragma once
// Lua coroutines on the engine's routine runner. The function runs as a Lua thread resumed
// from a C++ routine; whatever the Lua side yields (nothing: the next frame; a number: that
// many scaled seconds; a Wait userdata: a routine, an operation ...) is awaited by the C++
// routine, which then resumes the thread. Yields never cross a C call boundary: the Lua
// thread is only ever resumed from C++, between frames.
#include <functional>
#include <lua.hpp>

#include "engine/core/Routine.h"
#include "lua/LuaError.h"

namespace dh::engine {
class Object;
}

namespace dh::lua {

using CoroutineErrorFn = std::function<void(const LuaError&)>;

// Pops a function and its `nargs` arguments from L and starts it as a Lua coroutine. `owner`
// (may be null) stops the routine when destroyed. An error ending the coroutine goes to
// `onError` (logged as an error when empty). The handle can be waited on.
engine::RoutineHandle StartLuaCoroutine(lua_State* L, int nargs, const engine::Object* owner,
                                        CoroutineErrorFn onError = {});

}  // namespace dh::lua
