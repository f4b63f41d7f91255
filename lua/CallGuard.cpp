#include "lua/CallGuard.h"

#include <exception>

namespace dh::lua {
namespace {

int PushText(lua_State* L) {
    lua_pushstring(L, static_cast<const char*>(lua_touserdata(L, 1)));
    return 1;
}

// Leaves `text` as the only value of the current call. Runs inside a catch handler, which a
// Lua error must not leave: the copy into Lua is protected, and should it run out of memory,
// the memory error message stands in for the text.
void PushErrorText(lua_State* L, const char* text) {
    lua_settop(L, 0);  // the failed call's values go; this frees the stack slots needed here
    lua_pushcfunction(L, PushText);
    lua_pushlightuserdata(L, const_cast<char*>(text));
    lua_pcall(L, 1, 1, 0);
}

int CallUpvalue(lua_State* L) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    return CallGuard(L, fn);
}

}  // namespace

int CallGuard(lua_State* L, lua_CFunction fn) {
    try {
        return fn(L);
    } catch (const std::exception& e) {
        PushErrorText(L, e.what());
    } catch (...) {
        PushErrorText(L, "unknown C++ exception");
    }
    // Outside the handlers: the exception is gone and the bound function's locals with it.
    return lua_error(L);
}

void PushGuarded(lua_State* L, lua_CFunction fn) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_pushcclosure(L, CallUpvalue, 1);
}

}  // namespace dh::lua
