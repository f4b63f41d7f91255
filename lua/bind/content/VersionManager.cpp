// VersionManager: a plain singleton whose class table stands for its instance, so
// `VersionManager.Instance:GetAppID()` and `VersionManager.GetAppID()` both work. Every access
// reads the current instance (a new engine gets a new one).
#include "content/VersionManager.h"

#include "core/CoroutineManager.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

// Finds the class table by its global name, which must stay the one given to ClassBuilder below. A
// colon call through Instance therefore passes that table as self, and the functions here ignore
// it.
int VersionManagerInstance(lua_State* L) {
    lua_getglobal(L, "VersionManager");
    return 1;
}
int GetVersionFile(lua_State* L) {
    Push(L, VersionManager::Instance().versionFile);
    return 1;
}
int SetVersionFile(lua_State* L) {
    // A static property has no self, so the new value is argument 1, unlike the setters of
    // instance properties, which read index 2.
    VersionManager::Instance().versionFile = std::string(CheckString(L, 1));
    return 0;
}
int GetAppCDN(lua_State* L) {
    Push(L, VersionManager::Instance().appCDN);
    return 1;
}
int SetAppCDN(lua_State* L) {
    VersionManager::Instance().appCDN = std::string(CheckString(L, 1));
    return 0;
}
int GetVInfo(lua_State* L) {
    // The script gets a value, not a link to the manager, so it must read vInfo again after a
    // later Init to see the new manifest.
    ValueType<VersionInfo>::Push(L, VersionManager::Instance().vInfo);
    return 1;
}
int GetVersionData(lua_State* L) {
    Push(L, VersionManager::Instance().versionData);
    return 1;
}
// The download runs on the shared routine runner; scripts get a Wait to yield on.
int VersionInit(lua_State* L) {
    // Each call hands over a new Init routine at once, whether or not the script yields the Wait.
    // No argument is read, so both call forms work.
    PushWait(
        L, engine::Wait::For(CoroutineManager::StartCoroutine(VersionManager::Instance().Init())));
    return 1;
}
int VersionGetTimeStamp(lua_State* L) {
    Push(L, VersionManager::GetTimeStamp());
    return 1;
}
template <std::string (VersionManager::*profileValue)() const>
int ActiveProfileValue(lua_State* L) {
    // The getter returns a string by value; the temporary lives until Push has finished with it.
    // The instance is looked up at each call, never kept.
    Push(L, (VersionManager::Instance().*profileValue)());
    return 1;
}
// The Lua state is unnamed because nothing is read from it or pushed to it.
int VersionClear(lua_State*) {
    VersionManager::Instance().Clear();
    return 0;
}

}  // namespace

// Everything is bound as static because Instance is the class table itself: Instance.vInfo and
// VersionManager.vInfo run the same getter. The self in the signatures is there for colon calls;
// GetTimeStamp is declared without it.
void BindVersionManager(lua_State* L) {
    ClassBuilder(L, "VersionManager", "The version manifest from the update server")
        .StaticProperty("Instance", VersionManagerInstance, nullptr, "VersionManager")
        .StaticProperty("versionFile", GetVersionFile, SetVersionFile, "string")
        .StaticProperty("appCDN", GetAppCDN, SetAppCDN, "string")
        .StaticProperty("vInfo", GetVInfo, nullptr, "VersionInfo")
        .StaticProperty("versionData", GetVersionData, nullptr, "string")
        .Function("Init", VersionInit, "fun(self: VersionManager): Wait")
        .Function("GetTimeStamp", VersionGetTimeStamp, "fun(): string")
        .Function("GetAppID", ActiveProfileValue<&VersionManager::GetAppID>,
                  "fun(self: VersionManager): string")
        .Function("GetWXAppID", ActiveProfileValue<&VersionManager::GetWXAppID>,
                  "fun(self: VersionManager): string")
        .Function("GetUrl", ActiveProfileValue<&VersionManager::GetUrl>,
                  "fun(self: VersionManager): string")
        .Function("GetAppName", ActiveProfileValue<&VersionManager::GetAppName>,
                  "fun(self: VersionManager): string")
        .Function("Clear", VersionClear, "fun(self: VersionManager)");
}

}  // namespace dh::lua
