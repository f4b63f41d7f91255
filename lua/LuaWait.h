#pragma once
// Things a Lua coroutine on the routine runner can yield to wait for: userdata wrapping an
// engine Wait (a routine, an async operation, seconds, a predicate ...), and userdata of bound
// types that can be waited on themselves (a loader), which carry a wait adapter.
#include <lua.hpp>
#include <optional>
#include <string>

#include "engine/core/Routine.h"

namespace dh::lua {

void PushWait(lua_State* L, engine::Wait wait);
// The wait of a Wait userdata, null otherwise.
const engine::Wait* ToWait(lua_State* L, int index);

// Turns the userdata at `index` into the wait for it. Called on the yielding thread while it
// is suspended, so it only reads the value (no Lua calls).
using WaitAdapter = engine::Wait (*)(lua_State* L, int index);
// Makes userdata with the metatable on top of the stack yieldable through `adapter`.
void SetWaitAdapter(lua_State* L, WaitAdapter adapter);

// What a yielded value asks for: nothing or nil → next frame, a number → scaled seconds,
// a Wait userdata → that wait, a userdata with a wait adapter → what the adapter gives.
// Anything else gives nullopt and `error`.
std::optional<engine::Wait> WaitFromYield(lua_State* L, int index, std::string& error);

}  // namespace dh::lua
