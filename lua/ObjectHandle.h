#pragma once
// Engine objects seen from Lua: a userdata holding a weak handle. A destroyed object reads as
// null (`obj:IsNull()` is true, `EngineObjectExtention.IsNull(obj)` too); using its methods
// raises a Lua error instead of touching freed memory.
#include <lua.hpp>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace dh::lua {

// Pushes a handle with the instance metatable of class `className` (registered by a
// ClassBuilder), or nil for a null object.
void PushObject(lua_State* L, engine::Object* object, const char* className);

namespace detail {
struct ObjectBox {
    engine::Ref<engine::Object> ref;
};
// Key (as light userdata) that marks the instance metatables of bound classes; a raw lookup
// by pointer is the cheapest test a bound method runs on its self argument.
inline const char kObjectMarker = 0;

// The box of a handle (live or destroyed), else null. Inline: every bound method runs it.
inline ObjectBox* ToBox(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    const bool isObject = lua_rawgetp(L, -1, &kObjectMarker) == LUA_TBOOLEAN;
    lua_pop(L, 2);
    return isObject ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
}
}  // namespace detail

// The live object of a handle argument; null for nil, non-handles and destroyed objects.
inline engine::Object* ToObject(lua_State* L, int index) {
    detail::ObjectBox* box = detail::ToBox(L, index);
    return box ? box->ref.Get() : nullptr;
}

// True for nil, a destroyed object's handle, and anything that is not a handle.
bool IsNullObject(lua_State* L, int index);
// True for a handle of an engine object, live or destroyed.
bool IsObjectHandle(lua_State* L, int index);

// An object whose dynamic type is exactly T (the common case: a method called on its own
// class) skips the dynamic_cast, which walks the class hierarchy.
template <class T>
T* ToObjectOf(lua_State* L, int index) {
    engine::Object* object = ToObject(L, index);
    if constexpr (!std::is_same_v<T, engine::Object>) {
        if (object && &typeid(*object) == &typeid(T)) return static_cast<T*>(object);
        return dynamic_cast<T*>(object);
    } else {
        return object;
    }
}

// The live T of argument `index`, else a Lua error naming `className`. Call before creating
// C++ objects in the calling function (the error unwinds with longjmp).
template <class T>
T* CheckObject(lua_State* L, int index, const char* className) {
    T* object = ToObjectOf<T>(L, index);
    if (!object) luaL_error(L, "bad argument #%d: live %s expected", index, className);
    return object;
}

}  // namespace dh::lua
