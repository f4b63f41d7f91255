// QuenEventField: the standard analytics field values.
#include "sdk/QuenEventField.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

// Wraps native functions returning a string as Lua functions through one template. The function
// pointer is the template argument, so each binding is its own lua_CFunction, and the value is
// fetched anew at each call.
template <std::string (*Value)()>
int Text(lua_State* L) {
    Push(L, Value());
    return 1;
}

}  // namespace

void BindQuenEventField(lua_State* L) {
    ClassBuilder(L, "QuenEventField", "Standard analytics field values")
        .Function("GetZoneId", Text<&QuenEventField::GetZoneId>, "fun(): string")
        .Function("GetChannelId", Text<&QuenEventField::GetChannelId>, "fun(): string")
        .Function("GetGameId", Text<&QuenEventField::GetGameId>, "fun(): string")
        .Function("GetPlatformID", Text<&QuenEventField::GetPlatformID>, "fun(): string");
}

}  // namespace dh::lua
