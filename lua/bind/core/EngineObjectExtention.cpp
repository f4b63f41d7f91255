// EngineObjectExtention: the null test that reads destroyed engine objects as null.
#include "core/EngineObjectExtention.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/core/CoreBindings.h"

namespace dh::lua {
namespace {

// Null is nil or a destroyed object; a value that is no engine object (a string, a number, a
// table, false) is not null.
int IsNull(lua_State* L) {
    Push(L, lua_isnoneornil(L, 1) || (IsObjectHandle(L, 1) && IsNullObject(L, 1)));
    return 1;
}

}  // namespace

void BindEngineObjectExtention(lua_State* L) {
    ClassBuilder(L, "EngineObjectExtention",
                 "Null test that reads destroyed engine objects as null")
        .Function("IsNull", IsNull, "fun(o: any): boolean");
}

}  // namespace dh::lua
