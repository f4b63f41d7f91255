/*
 * Carries engine waits across the Lua boundary in both directions. A pushed Wait is moved into a
 * userdata that owns it until the collector runs its destructor. A yielded value is sorted by Lua
 * type, with a Wait userdata tried before an adapter. Adapters sit as light userdata in a bound
 * type's metatable, so that table has to exist before its adapter is set.
 */
#include "lua/LuaWait.h"

#include <new>

namespace dh::lua {
namespace {

// Not "dh.<Class>": those names belong to the instance metatables of bound classes.
constexpr const char* kWaitTag = "dh:Wait";
constexpr const char* kAdapterField = "__dhwait";

int WaitGc(lua_State* L) {
    static_cast<engine::Wait*>(luaL_checkudata(L, 1, kWaitTag))->~Wait();
    return 0;
}

int WaitToString(lua_State* L) {
    lua_pushstring(L, "Wait");
    return 1;
}

}  // namespace

void PushWait(lua_State* L, engine::Wait wait) {
    void* memory = lua_newuserdatauv(L, sizeof(engine::Wait), 0);
    // The Wait is constructed before the metatable is attached, so __gc cannot run on raw memory.
    new (memory) engine::Wait(std::move(wait));
    // Nonzero only when the table is new; later pushes get the existing one on the stack and skip
    // the setup.
    if (luaL_newmetatable(L, kWaitTag)) {
        lua_pushcfunction(L, WaitGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, WaitToString);
        lua_setfield(L, -2, "__tostring");
    }
    lua_setmetatable(L, -2);
}

const engine::Wait* ToWait(lua_State* L, int index) {
    return static_cast<const engine::Wait*>(luaL_testudata(L, index, kWaitTag));
}

void SetWaitAdapter(lua_State* L, WaitAdapter adapter) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(adapter));
    lua_setfield(L, -2, kAdapterField);
}

namespace {

WaitAdapter AdapterOf(lua_State* L, int index) {
    // Nothing is pushed when the field is absent, so the early return leaves the stack balanced.
    if (luaL_getmetafield(L, index, kAdapterField) == LUA_TNIL) return nullptr;
    auto adapter = reinterpret_cast<WaitAdapter>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return adapter;
}

}  // namespace

std::optional<engine::Wait> WaitFromYield(lua_State* L, int index, std::string& error) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return engine::Wait::NextFrame();
        case LUA_TNUMBER:
            return engine::Wait::Seconds(static_cast<float>(lua_tonumber(L, index)));
        default:
            if (const engine::Wait* w = ToWait(L, index)) return *w;
            if (lua_type(L, index) == LUA_TUSERDATA) {
                if (WaitAdapter adapter = AdapterOf(L, index)) return adapter(L, index);
            }
            error = std::string("cannot wait for a ") + luaL_typename(L, index) + " value";
            return std::nullopt;
    }
}

}  // namespace dh::lua
