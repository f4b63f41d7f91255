#pragma once
// A copyable C++ value seen from Lua: each push copies the value into a new userdata that owns
// the copy (destroyed by __gc). Fields read with a dot and methods called with a colon are
// bound functions (run inside the call guard) that receive the value as argument 1; assigning
// a field is an error. Registered once per interpreter, like a ClassBuilder class:
//
//   ValueType<VersionInfo>(L, "VersionInfo", "The version manifest (read-only)")
//       .Field<&VersionInfo::version>("version")
//       .ReadOnlyReason("the manifest is read-only");
//   ValueType<VersionInfo>::Push(L, info);
//   const VersionInfo& info = ValueType<VersionInfo>::Check(L, 1);
//
// The metatable is named "dh:<Name>" ("dh.<Class>" names the instance metatables of
// ClassBuilder classes). A value type given a summary is recorded for the stubs, without a
// global table; one without stays out of them.
#include <lua.hpp>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lua/LuaStack.h"
#include "lua/LuaWait.h"

namespace dh::lua {
namespace detail {

// Builds the metatable of one value type; the metatable is found again by `key`.
class ValueTypeBuilder {
  public:
    ValueTypeBuilder(lua_State* L, const void* key, std::string name, std::string summary,
                     lua_CFunction gc);
    ~ValueTypeBuilder();
    ValueTypeBuilder(const ValueTypeBuilder&) = delete;
    ValueTypeBuilder& operator=(const ValueTypeBuilder&) = delete;

    void Field(const char* name, lua_CFunction getter, std::string type);
    void Method(const char* name, lua_CFunction fn, std::string type);
    void ReadOnlyReason(std::string reason) { readOnlyReason_ = std::move(reason); }
    void Awaitable(WaitAdapter adapter);

  private:
    lua_State* L_;
    std::string name_;
    bool recorded_;
    int top_;  // stack height before the builder pushed its tables
    bool hasFields_ = false;
    std::string readOnlyReason_;
};

void PushValueMetatable(lua_State* L, const void* key);
// The value at `index` when it is a userdata of the type registered under `key`, else null.
void* TestValue(lua_State* L, int index, const void* key);
// As TestValue, else a Lua error "bad argument #i (dh:<Name> expected, got <type>)".
void* CheckValue(lua_State* L, int index, const void* key);

// The alignment of userdata memory.
union UserdataAlign {
    lua_Number n;
    double d;
    void* p;
    lua_Integer i;
    long l;
};

template <class M>
constexpr const char* LuaTypeName() {
    if constexpr (std::is_same_v<M, bool>)
        return "boolean";
    else if constexpr (std::is_integral_v<M>)
        return "integer";
    else if constexpr (std::is_floating_point_v<M>)
        return "number";
    else {
        static_assert(std::is_convertible_v<const M&, std::string_view>,
                      "a field of a bound value is a boolean, a number or a string");
        return "string";
    }
}

}  // namespace detail

template <class T>
class ValueType {
    static_assert(std::is_copy_constructible_v<T>);
    static_assert(alignof(T) <= alignof(detail::UserdataAlign));

  public:
    ValueType(lua_State* L, std::string name, std::string summary = {})
        : builder_(L, &kKey, std::move(name), std::move(summary),
                   std::is_trivially_destructible_v<T> ? nullptr : Gc) {}

    // value.name; `getter` is called with the value.
    ValueType& Field(const char* name, lua_CFunction getter, std::string type) {
        builder_.Field(name, getter, std::move(type));
        return *this;
    }
    // value.name read from a data member of T (a boolean, a number or a string).
    template <auto Member>
    ValueType& Field(const char* name) {
        using M = std::remove_cvref_t<decltype(std::declval<const T&>().*Member)>;
        return Field(name, MemberGetter<Member>, detail::LuaTypeName<M>());
    }
    // value:name(...); `type` lists the parameters after self: "fun(key: string): integer".
    ValueType& Method(const char* name, lua_CFunction fn, std::string type) {
        builder_.Method(name, fn, std::move(type));
        return *this;
    }
    // Appended to the error for an assignment: "cannot set field 'x' of Name: <reason>".
    ValueType& ReadOnlyReason(std::string reason) {
        builder_.ReadOnlyReason(std::move(reason));
        return *this;
    }
    // Lets a coroutine yield the value to wait for what `adapter` gives.
    ValueType& Awaitable(WaitAdapter adapter) {
        builder_.Awaitable(adapter);
        return *this;
    }

    // Pushes a userdata owning a copy of `value`; the type must be registered in L.
    static void Push(lua_State* L, T value) {
        void* memory = lua_newuserdatauv(L, sizeof(T), 0);
        new (memory) T(std::move(value));
        detail::PushValueMetatable(L, &kKey);
        lua_setmetatable(L, -2);
    }
    // The value of argument `index`, else a Lua error (call before creating C++ objects).
    static T& Check(lua_State* L, int index) {
        return *static_cast<T*>(detail::CheckValue(L, index, &kKey));
    }
    // The value at `index`, null when it is not one of this type.
    static T* To(lua_State* L, int index) {
        return static_cast<T*>(detail::TestValue(L, index, &kKey));
    }

  private:
    static int Gc(lua_State* L) {
        static_cast<T*>(lua_touserdata(L, 1))->~T();
        return 0;
    }
    template <auto Member>
    static int MemberGetter(lua_State* L) {
        lua::Push(L, Check(L, 1).*Member);
        return 1;
    }

    // Its address is the registry key of the metatable: one per value type.
    static inline const char kKey = 0;
    detail::ValueTypeBuilder builder_;
};

}  // namespace dh::lua
