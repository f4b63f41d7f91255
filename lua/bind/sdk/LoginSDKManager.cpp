// LoginSDKManager: the script-driven SDK login. LoginSDKManager.Instance is the class table.
#include "sdk/LoginSDKManager.h"

#include "core/CoroutineManager.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaWait.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

// Forwards script calls and field reads to the native login singleton, which is fetched afresh
// each time through M(). loginDataJson and bDone are read-only to scripts and show the singleton's
// current members.
LoginSDKManager& M() {
    return LoginSDKManager::Instance();
}

int Instance(lua_State* L) {
    lua_getglobal(L, "LoginSDKManager");
    return 1;
}
int Init(lua_State*) {
    M().Init();
    return 0;
}
int InitQuenSDK(lua_State* L) {
    // The coroutine is started before the Wait is built, so initialisation begins even if the
    // script ignores the returned value.
    PushWait(L, engine::Wait::For(CoroutineManager::StartCoroutine(M().InitQuenSDK())));
    return 1;
}
int SwitchUser(lua_State*) {
    M().SwitchUser();
    return 0;
}
int OnLogoutComplete(lua_State* L) {
    // With a dot the code is at index 1; with a colon the class table takes index 1 and the code
    // moves to 2. A missing or non-integer code raises a Lua error.
    M().OnLogoutComplete(
        static_cast<int32_t>(luaL_checkinteger(L, FirstArg(L, "LoginSDKManager"))));
    return 0;
}
int GetLoginDataJson(lua_State* L) {
    Push(L, M().loginDataJson);
    return 1;
}
int GetDone(lua_State* L) {
    Push(L, M().bDone);
    return 1;
}

}  // namespace

void BindLoginSDKManager(lua_State* L) {
    ClassBuilder(L, "LoginSDKManager", "Script-driven login over the SDK events")
        .StaticProperty("Instance", Instance, nullptr, "LoginSDKManager")
        .StaticProperty("loginDataJson", GetLoginDataJson, nullptr, "string")
        .StaticProperty("bDone", GetDone, nullptr, "boolean")
        .Function("Init", Init, "fun()")
        .Function("InitQuenSDK", InitQuenSDK, "fun(): any")
        .Function("SwitchUser", SwitchUser, "fun()")
        .Function("OnLogoutComplete", OnLogoutComplete, "fun(retCode: integer)");
}

}  // namespace dh::lua
