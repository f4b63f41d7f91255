#pragma once
// The registration style of the bindings: each script-visible class is a global table of its
// name holding its static functions and properties, plus an instance metatable for handles of
// its engine objects (methods with a colon, properties with a dot).
//
//   ClassBuilder(L, "LuaZip", "gzip + Base64 text codec")
//       .Function("Encode", Encode, "fun(text: string): string");
//
// Every function runs inside the call guard (lua/CallGuard.h). Every member is also recorded
// (with its LuaLS type) for the annotation stubs. Copyable values that are not engine objects
// are bound with ValueType (lua/ValueType.h).
#include <lua.hpp>
#include <string>

namespace dh::lua {

class ClassBuilder {
  public:
    ClassBuilder(lua_State* L, std::string name, std::string summary = {});
    ~ClassBuilder();
    ClassBuilder(const ClassBuilder&) = delete;
    ClassBuilder& operator=(const ClassBuilder&) = delete;

    // Class.name(...)
    ClassBuilder& Function(const char* name, lua_CFunction fn, std::string type);
    // Class.name, read (getter called with no arguments) and optionally written (setter called
    // with the new value).
    ClassBuilder& StaticProperty(const char* name, lua_CFunction getter, lua_CFunction setter,
                                 std::string type);
    // A plain value field of the class table, e.g. an enumeration value.
    ClassBuilder& Constant(const char* name, lua_Integer value);
    // obj:name(...), `fn` receives the handle as argument 1. `type` lists the parameters after
    // self: "fun(key: string): boolean".
    ClassBuilder& Method(const char* name, lua_CFunction fn, std::string type);
    // obj.name; getter called with (obj), setter with (obj, value).
    ClassBuilder& Property(const char* name, lua_CFunction getter, lua_CFunction setter,
                           std::string type);

  private:
    void Record(const char* member, std::string type);
    void PushInstanceMetatable();

    lua_State* L_;
    std::string name_;
    int top_;  // stack height before the builder pushed its tables
    bool hasInstanceMembers_ = false;
    bool hasProperties_ = false;
    bool metatableTaken_ = false;  // the instance name belongs to another binding's values
};

// Name of the instance metatable of a class ("dh.<Class>").
std::string InstanceMetatableName(const std::string& className);

namespace detail {
// The member lookup of bound values (ClassBuilder instances and ValueType values), set on the
// metatable at `meta` from the table at `members`: methods are functions in it, property
// getters (SetGetter) light userdata. Without properties __index is the members table itself,
// so a method call is one raw table hit. A property needs its value, which only an __index
// function receives (a table's miss handler is handed the table), so with properties __index
// is a function that does one raw lookup and calls the getter it finds with the value.
void SetMemberIndex(lua_State* L, int meta, int members, bool hasProperties);
// members[name] = the getter of property `name`, called with the value inside the call guard.
void SetGetter(lua_State* L, int members, const char* name, lua_CFunction getter);
}  // namespace detail

}  // namespace dh::lua
