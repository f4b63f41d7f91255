// LoginToPVEServer: device or SDK login and its outcome.
#include "gamecenter/LoginToPVEServer.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// Exposes the process-wide login driver as an object handle, not as its class table. Scripts take
// it from Instance and use it as self, and each method or property first resolves argument 1 back
// to the C++ object through Driver. They can start either kind of login, then read State for the
// outcome.
LoginToPVEServer& Driver(lua_State* L) {
    return *CheckObject<LoginToPVEServer>(L, 1, "LoginToPVEServer");
}
int DriverInstance(lua_State* L) {
    PushObject(L, &LoginToPVEServer::Instance(), "LoginToPVEServer");
    return 1;
}
int StartLogin(lua_State* L) {
    Driver(L).StartLogin();
    return 0;
}
int LoginBySDK(lua_State* L) {
    Driver(L).LoginBySDK();
    return 0;
}
// The enum crosses over as a plain integer, and with no setter bound scripts can only read it.
int GetState(lua_State* L) {
    Push(L, static_cast<int32_t>(Driver(L).State));
    return 1;
}
int GetWaitForLogin(lua_State* L) {
    Push(L, Driver(L).bNeedWaitForLogin);
    return 1;
}
// Self is argument 1 for an instance property, so the new value is argument 2.
int SetWaitForLogin(lua_State* L) {
    Driver(L).bNeedWaitForLogin = lua_toboolean(L, 2);
    return 0;
}

}  // namespace

void BindLoginToPVEServer(lua_State* L) {
    ClassBuilder(L, "LoginToPVEServer", "Device or SDK login and its outcome")
        .StaticProperty("Instance", DriverInstance, nullptr, "LoginToPVEServer")
        .Method("StartLogin", StartLogin, "fun()")
        .Method("LoginBySDK", LoginBySDK, "fun()")
        .Property("State", GetState, nullptr, "integer")
        .Property("bNeedWaitForLogin", GetWaitForLogin, SetWaitForLogin, "boolean");
}

}  // namespace dh::lua
