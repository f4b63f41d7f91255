/*
 * Builds and finds the metatables behind copied C++ values. The constructor leaves a metatable and
 * a member table on the stack, the field and method calls fill them by absolute slot, and the
 * destructor joins them and restores the stack height. Code using the builder must therefore leave
 * those two slots in place until it is destroyed. Later pushes and checks find the metatable in
 * the registry by the address of a per-type key.
 */
#include "lua/ValueType.h"

#include "lua/CallGuard.h"
#include "lua/ClassBuilder.h"
#include "lua/StubRegistry.h"

namespace dh::lua::detail {
namespace {

// Stack slots, relative to the builder's base.
enum Slot { kMeta = 1, kMembers };

// __newindex: upvalue 1 the type's name, upvalue 2 the reason (or nil).
int RefuseAssignment(lua_State* L) {
    // Converts a key of another type to text too, and leaves the string on the stack so the
    // pointer stays valid for the message.
    const char* key = luaL_tolstring(L, 2, nullptr);
    const char* type = lua_tostring(L, lua_upvalueindex(1));
    if (lua_isnil(L, lua_upvalueindex(2)))
        return luaL_error(L, "cannot set field '%s' of %s", key, type);
    return luaL_error(L, "cannot set field '%s' of %s: %s", key, type,
                      lua_tostring(L, lua_upvalueindex(2)));
}

}  // namespace

ValueTypeBuilder::ValueTypeBuilder(lua_State* L, const void* key, std::string name,
                                   std::string summary, lua_CFunction gc)
    : L_(L), name_(std::move(name)), recorded_(!summary.empty()), top_(lua_gettop(L)) {
    if (recorded_) StubRegistry::Instance().BeginValueType(name_, summary);
    luaL_newmetatable(L, ("dh:" + name_).c_str());
    lua_pushvalue(L, -1);
    // A second registry entry for the same table: lookup by pointer avoids building and hashing
    // the name.
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
    if (gc) {
        lua_pushcfunction(L, gc);
        lua_setfield(L, -2, "__gc");
    }
    lua_newtable(L);  // members: methods and field getters
}

ValueTypeBuilder::~ValueTypeBuilder() {
    lua_State* L = L_;
    // Done last because hasFields_ and the read-only reason are known only once the chained calls
    // have finished.
    SetMemberIndex(L, top_ + kMeta, top_ + kMembers, hasFields_);
    lua_pushstring(L, name_.c_str());
    if (readOnlyReason_.empty())
        lua_pushnil(L);
    else
        lua_pushstring(L, readOnlyReason_.c_str());
    lua_pushcclosure(L, RefuseAssignment, 2);
    lua_setfield(L, top_ + kMeta, "__newindex");
    lua_settop(L, top_);
}

void ValueTypeBuilder::Field(const char* name, lua_CFunction getter, std::string type) {
    hasFields_ = true;
    SetGetter(L_, top_ + kMembers, name, getter);
    if (recorded_) StubRegistry::Instance().AddMember(name_, name, std::move(type));
}

void ValueTypeBuilder::Method(const char* name, lua_CFunction fn, std::string type) {
    PushGuarded(L_, fn);
    lua_setfield(L_, top_ + kMembers, name);
    if (recorded_) StubRegistry::Instance().AddMethod(name_, name, std::move(type));
}

void ValueTypeBuilder::Awaitable(WaitAdapter adapter) {
    lua_pushvalue(L_, top_ + kMeta);
    SetWaitAdapter(L_, adapter);
    lua_pop(L_, 1);
}

void PushValueMetatable(lua_State* L, const void* key) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
}

void* TestValue(lua_State* L, int index, const void* key) {
    void* value = lua_touserdata(L, index);
    if (!value || !lua_getmetatable(L, index)) return nullptr;
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    // Raw comparison tests table identity without running an __eq metamethod.
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? value : nullptr;
}

void* CheckValue(lua_State* L, int index, const void* key) {
    if (void* value = TestValue(L, index, key)) return value;
    // luaL_newmetatable stored the type's name in __name; an unregistered key falls back to a
    // generic name.
    const bool registered = lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE &&
                            lua_getfield(L, -1, "__name") == LUA_TSTRING;
    // Raises and does not come back; the return below only satisfies the signature.
    luaL_typeerror(L, index, registered ? lua_tostring(L, -1) : "bound value");
    return nullptr;
}

}  // namespace dh::lua::detail
