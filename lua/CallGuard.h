#pragma once
// The boundary between Lua and C++: every bound C++ function runs inside CallGuard, which
// turns a C++ exception into a Lua error carrying the exception's message. A C++ exception
// must never unwind through the interpreter's C frames, and a Lua error (longjmp) must never
// skip C++ destructors: the guard catches, lets the bound function's locals be destroyed,
// and raises the Lua error only after that.
//
// Bound functions may therefore report a bad call by throwing (the message becomes the Lua
// error), which is safe at any point; luaL_error and the luaL_check* functions stay safe only
// before the function has created C++ objects.
#include <lua.hpp>

namespace dh::lua {

// Calls `fn`; a C++ exception leaving it becomes a Lua error with its message
// ("unknown C++ exception" for one not derived from std::exception).
int CallGuard(lua_State* L, lua_CFunction fn);

// `F` inside the guard, as a plain C function (for registration tables and functions with
// upvalues of their own).
template <lua_CFunction F>
int Guarded(lua_State* L) {
    return CallGuard(L, F);
}

// Pushes `fn` inside the guard, for functions only known at run time (a closure holding `fn`
// as its one upvalue).
void PushGuarded(lua_State* L, lua_CFunction fn);

}  // namespace dh::lua
