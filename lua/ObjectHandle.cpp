/*
 * Creates the userdata through which scripts hold engine objects and answers the out-of-line tests
 * on them. A handle gets its class's instance metatable, and a class without one is registered on
 * its first push.
 */
#include "lua/ObjectHandle.h"

#include <new>
#include <string>

#include "lua/ClassBuilder.h"

namespace dh::lua {

void PushObject(lua_State* L, engine::Object* object, const char* className) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    void* memory = lua_newuserdatauv(L, sizeof(detail::ObjectBox), 0);
    new (memory) detail::ObjectBox{engine::Ref<engine::Object>(object)};
    if (luaL_getmetatable(L, InstanceMetatableName(className).c_str()) == LUA_TNIL) {
        // Drops the nil of the failed lookup, so the metatable found next lies directly above the
        // userdata.
        lua_pop(L, 1);
        // An unbound class: a handle of the generic Object class.
        { ClassBuilder unbound(L, className); }
        luaL_getmetatable(L, InstanceMetatableName(className).c_str());
    }
    lua_setmetatable(L, -2);
}

bool IsNullObject(lua_State* L, int index) {
    return ToObject(L, index) == nullptr;
}

bool IsObjectHandle(lua_State* L, int index) {
    return detail::ToBox(L, index) != nullptr;
}

}  // namespace dh::lua
