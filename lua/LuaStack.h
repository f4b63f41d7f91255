#pragma once
// Pushing C++ values and reading Lua arguments.
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace dh::lua {

inline void Push(lua_State* L, bool v) {
    lua_pushboolean(L, v);
}
inline void Push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
}
inline void Push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
}
inline void Push(lua_State* L, const char* v) {
    lua_pushstring(L, v);
}
template <class T>
requires std::is_arithmetic_v<T> &&(!std::is_same_v<T, bool>)inline void Push(lua_State* L, T v) {
    if constexpr (std::is_integral_v<T>)
        lua_pushinteger(L, static_cast<lua_Integer>(v));
    else
        lua_pushnumber(L, static_cast<lua_Number>(v));
}

// A string argument as a view into the Lua string (valid while the value stays on the stack).
inline std::string_view CheckString(lua_State* L, int index) {
    size_t size = 0;
    const char* s = luaL_checklstring(L, index, &size);
    return {s, size};
}

}  // namespace dh::lua
