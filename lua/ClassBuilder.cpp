#include "lua/ClassBuilder.h"

#include "engine/core/Log.h"
#include "lua/CallGuard.h"
#include "lua/ObjectHandle.h"
#include "lua/StubRegistry.h"

namespace dh::lua {
namespace {

// Stack slots, relative to the builder's base.
enum Slot { kClass = 1, kStaticGet, kStaticSet, kMeta, kMembers, kSetters };

// __newindex: upvalue 1 setters. Unknown keys of the class table are stored as plain fields;
// unknown or read-only instance fields are an error.
int NewIndexWithSetters(lua_State* L) {
    const bool instance = lua_type(L, 1) == LUA_TUSERDATA;
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
        if (instance) {
            return luaL_error(L, "cannot set field '%s' of %s", luaL_tolstring(L, 2, nullptr),
                              luaL_typename(L, 1));
        }
        lua_pop(L, 1);
        lua_rawset(L, 1);
        return 0;
    }
    if (instance) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
    } else {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
    }
    return 0;
}

int ReadOnly(lua_State* L) {
    return luaL_error(L, "the property is read-only");
}

int ObjectGc(lua_State* L) {
    static_cast<detail::ObjectBox*>(lua_touserdata(L, 1))->~ObjectBox();
    return 0;
}

int ObjectEq(lua_State* L) {
    lua_pushboolean(L, ToObject(L, 1) == ToObject(L, 2));
    return 1;
}

int ObjectToString(lua_State* L) {
    luaL_getmetafield(L, 1, "__name");
    lua_pushstring(L, IsNullObject(L, 1) ? " (null)" : "");
    lua_concat(L, 2);
    return 1;
}

int ObjectIsNull(lua_State* L) {
    lua_pushboolean(L, IsNullObject(L, 1));
    return 1;
}

// __index of bound values with properties: upvalue 1 the members, methods as functions and
// property getters as light userdata (the bare C function, called here with the value
// inside the call guard, so a read is one C call and one raw lookup).
int IndexMember(lua_State* L) {
    // (value, key); a script may call this function itself with other arguments. Checked
    // first, as lua_settop costs several times lua_gettop.
    if (lua_gettop(L) != 2) lua_settop(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;
    const auto getter = reinterpret_cast<lua_CFunction>(lua_touserdata(L, 2));
    lua_settop(L, 1);
    return CallGuard(L, getter);
}

// __index of class tables (their functions are plain fields): upvalue 1 the static getters,
// called with no arguments.
int IndexStatic(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) return 1;
    lua_call(L, 0, 1);
    return 1;
}

// A copy of the table at `index` whose hash part has room for twice its keys. Members and
// metatables are looked up on every call; in a table filled to the brim keys share slots more
// often and a lookup walks a longer chain.
void PushRoomyCopy(lua_State* L, int index) {
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        ++count;
        lua_pop(L, 1);
    }
    lua_createtable(L, 0, 2 * count);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
}

// Room for the fields the builder and LuaWait set, twice over (see PushRoomyCopy).
constexpr int kMetatableSlots = 16;

}  // namespace

void detail::SetMemberIndex(lua_State* L, int meta, int members, bool hasProperties) {
    meta = lua_absindex(L, meta);
    PushRoomyCopy(L, lua_absindex(L, members));
    if (hasProperties) lua_pushcclosure(L, IndexMember, 1);
    lua_setfield(L, meta, "__index");
}

void detail::SetGetter(lua_State* L, int members, const char* name, lua_CFunction getter) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(getter));
    lua_setfield(L, members, name);
}

std::string InstanceMetatableName(const std::string& className) {
    return "dh." + className;
}

ClassBuilder::ClassBuilder(lua_State* L, std::string name, std::string summary)
    : L_(L), name_(std::move(name)), top_(lua_gettop(L)) {
    StubRegistry::Instance().BeginClass(name_, summary);
    lua_newtable(L);  // class table
    lua_newtable(L);  // static getters
    lua_newtable(L);  // static setters
    PushInstanceMetatable();
    lua_newtable(L);  // members: methods and property getters
    lua_newtable(L);  // setters

    lua_State* s = L_;
    const int base = top_;
    lua_pushboolean(s, 1);
    lua_rawsetp(s, base + kMeta, &detail::kObjectMarker);
    lua_pushstring(s, name_.c_str());
    lua_setfield(s, base + kMeta, "__name");
    lua_pushcfunction(s, ObjectGc);
    lua_setfield(s, base + kMeta, "__gc");
    lua_pushcfunction(s, ObjectEq);
    lua_setfield(s, base + kMeta, "__eq");
    lua_pushcfunction(s, ObjectToString);
    lua_setfield(s, base + kMeta, "__tostring");
    lua_pushcfunction(s, Guarded<ObjectIsNull>);
    lua_setfield(s, base + kMembers, "IsNull");
}

// A binding may register a metatable of its own under the class's instance name for values
// that are not engine objects. Taking that one over would give those values the object
// handle's __gc, so the builder then fills a detached table and leaves the other one alone.
void ClassBuilder::PushInstanceMetatable() {
    const std::string metaName = InstanceMetatableName(name_);
    if (luaL_getmetatable(L_, metaName.c_str()) != LUA_TNIL &&
        lua_rawgetp(L_, -1, &detail::kObjectMarker) == LUA_TNIL) {
        lua_pop(L_, 2);
        lua_newtable(L_);
        metatableTaken_ = true;
        return;
    }
    lua_settop(L_, top_ + kStaticSet);
    if (luaL_getmetatable(L_, metaName.c_str()) != LUA_TNIL) return;  // filled again
    lua_pop(L_, 1);
    lua_createtable(L_, 0, kMetatableSlots);
    lua_pushvalue(L_, -1);
    lua_setfield(L_, LUA_REGISTRYINDEX, metaName.c_str());
}

ClassBuilder::~ClassBuilder() {
    if (metatableTaken_ && hasInstanceMembers_) {
        engine::Log::Error("ClassBuilder: the instance members of " + name_ +
                           " are not bound, its metatable name belongs to another value type");
    }
    if (hasInstanceMembers_) StubRegistry::Instance().AddMethod(name_, "IsNull", "fun(): boolean");
    lua_State* s = L_;
    const int base = top_;
    detail::SetMemberIndex(s, base + kMeta, base + kMembers, hasProperties_);
    lua_pushvalue(s, base + kSetters);
    lua_pushcclosure(s, NewIndexWithSetters, 1);
    lua_setfield(s, base + kMeta, "__newindex");

    lua_newtable(s);  // metatable of the class table
    lua_pushvalue(s, base + kStaticGet);
    lua_pushcclosure(s, IndexStatic, 1);
    lua_setfield(s, -2, "__index");
    lua_pushvalue(s, base + kStaticSet);
    lua_pushcclosure(s, NewIndexWithSetters, 1);
    lua_setfield(s, -2, "__newindex");
    lua_setmetatable(s, base + kClass);

    lua_pushvalue(s, base + kClass);
    lua_setglobal(s, name_.c_str());
    lua_settop(s, base);
}

void ClassBuilder::Record(const char* member, std::string type) {
    StubRegistry::Instance().AddMember(name_, member, std::move(type));
}

ClassBuilder& ClassBuilder::Function(const char* name, lua_CFunction fn, std::string type) {
    PushGuarded(L_, fn);
    lua_setfield(L_, top_ + kClass, name);
    Record(name, std::move(type));
    return *this;
}

ClassBuilder& ClassBuilder::StaticProperty(const char* name, lua_CFunction getter,
                                           lua_CFunction setter, std::string type) {
    PushGuarded(L_, getter);
    lua_setfield(L_, top_ + kStaticGet, name);
    PushGuarded(L_, setter ? setter : ReadOnly);
    lua_setfield(L_, top_ + kStaticSet, name);
    Record(name, std::move(type));
    return *this;
}

ClassBuilder& ClassBuilder::Constant(const char* name, lua_Integer value) {
    lua_pushinteger(L_, value);
    lua_setfield(L_, top_ + kClass, name);
    Record(name, "integer");
    return *this;
}

ClassBuilder& ClassBuilder::Method(const char* name, lua_CFunction fn, std::string type) {
    hasInstanceMembers_ = true;
    PushGuarded(L_, fn);
    lua_setfield(L_, top_ + kMembers, name);
    StubRegistry::Instance().AddMethod(name_, name, std::move(type));
    return *this;
}

ClassBuilder& ClassBuilder::Property(const char* name, lua_CFunction getter, lua_CFunction setter,
                                     std::string type) {
    hasInstanceMembers_ = true;
    hasProperties_ = true;
    detail::SetGetter(L_, top_ + kMembers, name, getter);
    PushGuarded(L_, setter ? setter : ReadOnly);
    lua_setfield(L_, top_ + kSetters, name);
    Record(name, std::move(type));
    return *this;
}

}  // namespace dh::lua
