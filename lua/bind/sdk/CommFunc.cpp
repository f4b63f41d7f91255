// CommFunc: the crash reporter's user id, CommFunc.SetCrashReportUserId(uid) (a dot or a
// colon on CommFunc.Instance, which is the class table).
#include "sdk/CommFunc.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

int Instance(lua_State* L) {
    lua_getglobal(L, "CommFunc");
    return 1;
}
int SetCrashReportUserId(lua_State* L) {
    CommFunc::Instance().SetCrashReportUserId(luaL_optstring(L, FirstArg(L, "CommFunc"), ""));
    return 0;
}

}  // namespace

void BindCommFunc(lua_State* L) {
    ClassBuilder(L, "CommFunc", "Platform helpers on the GameManager object")
        .StaticProperty("Instance", Instance, nullptr, "CommFunc")
        .Function("SetCrashReportUserId", SetCrashReportUserId, "fun(uid: string?)");
}

}  // namespace dh::lua
