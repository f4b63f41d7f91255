// AssetBundleManager: loads content by address and lends pooled loaders; starts the content
// update and repairs the content cache.
#include "content/AssetBundleManager.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

// Takes self from argument 1, so scripts call these methods with a colon and their own arguments
// start at index 2.
AssetBundleManager& Manager(lua_State* L) {
    return *CheckObject<AssetBundleManager>(L, 1, "AssetBundleManager");
}
int ManagerInstance(lua_State* L) {
    PushObject(L, AssetBundleManager::Instance(), "AssetBundleManager");
    return 1;
}
int CacheDataFolder(lua_State* L) {
    Push(L, AssetBundleManager::kCacheDataFolder);
    return 1;
}
// Platform falls back to 0 when it is nil or left out, and a missing fixPath reads as false:
// LoadAssetAsync(path, "TextAsset") passes 0 and false. Lua counts the number 0 as true, so a
// script must pass false, not 0, to turn fixPath off.
int LoadAssetAsync(lua_State* L) {
    AssetBundleManager& manager = Manager(L);
    const std::string_view path = CheckString(L, 2);
    const std::string_view type = CheckString(L, 3);
    const auto platform = static_cast<int32_t>(luaL_optinteger(L, 4, 0));
    const bool fixPath = lua_toboolean(L, 5);
    // The cast gives null when the manager returns no loader or one of another class; PushLoader
    // then throws, so a script never gets nil from here.
    PushLoader(L, dynamic_cast<AssetBundleAsyncLoader*>(
                      manager.LoadAssetAsync(std::string(path), type, platform, fixPath)));
    return 1;
}
int LoadResource(lua_State* L) {
    AssetBundleManager& manager = Manager(L);
    const std::string_view path = CheckString(L, 2);
    // Unlike LoadAssetAsync, the type is optional here: nil or no argument loads as "Object".
    const std::string_view type = luaL_optstring(L, 3, "Object");
    PushLoader(L, dynamic_cast<AssetBundleAsyncLoader*>(
                      manager.LoadResource(std::string(path), std::string(type))));
    return 1;
}
int ReleaseResourceByHandle(lua_State* L) {
    AssetBundleManager& manager = Manager(L);
    // A nil or missing handle reaches the manager as null; any other value that is not a content
    // handle raises a Lua error before the manager is called.
    manager.ReleaseResourceByHandle(OptContentHandle(L, 2));
    return 0;
}
// The routines run on the manager; scripts get a Wait to yield on.
template <engine::Routine (AssetBundleManager::*routine)()>
int ManagerRoutine(lua_State* L) {
    AssetBundleManager& m = Manager(L);
    // The routine is handed to StartCoroutine during this call, not when the script yields the
    // Wait. The member pointer is a template argument, so each routine gets its own plain Lua
    // function without upvalues.
    PushWait(L, engine::Wait::For(m.StartCoroutine((m.*routine)())));
    return 1;
}
int LoadScence(lua_State* L) {
    AssetBundleManager& m = Manager(L);
    const std::string_view name = CheckString(L, 2);
    // The mode defaults to 0. Nothing is returned, so a script has no Wait to yield on here.
    m.LoadScence(std::string(name), static_cast<int32_t>(luaL_optinteger(L, 3, 0)));
    return 0;
}
int UnloadScene(lua_State* L) {
    AssetBundleManager& m = Manager(L);
    m.UnloadScene(std::string(CheckString(L, 2)));
    return 0;
}
int ReleaseAsset(lua_State* L) {
    Manager(L).ReleaseAsset();
    return 0;
}
int GetIsBattle(lua_State* L) {
    Push(L, Manager(L).IsBattle);
    return 1;
}
int SetIsBattle(lua_State* L) {
    // An instance property's new value comes after self, at index 2. Anything but nil and false
    // sets true, the number 0 included.
    Manager(L).IsBattle = lua_toboolean(L, 2);
    return 0;
}

}  // namespace

// The signature strings describe the Lua functions above, so a default changed there needs its
// question mark kept in step here. A null setter leaves the property with a getter only.
void BindAssetBundleManager(lua_State* L) {
    ClassBuilder(L, "AssetBundleManager", "Loads content by address")
        .StaticProperty("Instance", ManagerInstance, nullptr, "AssetBundleManager")
        .StaticProperty("kCacheDataFolder", CacheDataFolder, nullptr, "string")
        .Property("IsBattle", GetIsBattle, SetIsBattle, "boolean")
        .Method("LoadAssetAsync", LoadAssetAsync,
                "fun(assetPath: string, assetType: string, platform?: integer, "
                "bNeedFixPath?: boolean): AssetBundleAsyncLoader")
        .Method("LoadResource", LoadResource,
                "fun(path: string, type?: string): AssetBundleAsyncLoader")
        .Method("ReleaseResourceByHandle", ReleaseResourceByHandle, "fun(handle: ContentHandle?)")
        .Method("InitializeAsync", ManagerRoutine<&AssetBundleManager::InitializeAsync>,
                "fun(): Wait")
        .Method("FixContentCache", ManagerRoutine<&AssetBundleManager::FixContentCache>,
                "fun(): Wait")
        .Method("LoadScence", LoadScence, "fun(name: string, loadSceneMode?: integer)")
        .Method("UnloadScene", UnloadScene, "fun(name: string)")
        .Method("ReleaseAsset", ReleaseAsset, "fun()");
}

}  // namespace dh::lua
