#pragma once
// Things a Lua coroutine on the routine runner can yield to wait for: userdata wrapping an
// engine Wait (a routine, an async operation, seconds, a predicate ...).
#include <lua.hpp>
#include <optional>
#include <string>

#include "engine/core/Routine.h"

namespace dh::lua {

void PushWait(lua_State* L, engine::Wait wait);
// The wait of a Wait userdata, null otherwise.
const engine::Wait* ToWait(lua_State* L, int index);

// What a yielded value asks for: nothing or nil → next frame, a number → scaled seconds,
// a Wait userdata → that wait. Anything else gives nullopt and `error`.
std::optional<engine::Wait> WaitFromYield(lua_State* L, int index, std::string& error);

}  // namespace dh::lua
