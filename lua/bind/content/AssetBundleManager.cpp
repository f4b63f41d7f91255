// AssetBundleManager: loads content by address and lends pooled loaders.
#include "content/AssetBundleManager.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

int ManagerInstance(lua_State* L) {
    PushObject(L, AssetBundleManager::Instance(), "AssetBundleManager");
    return 1;
}
int LoadAssetAsync(lua_State* L) {
    AssetBundleManager* manager = CheckObject<AssetBundleManager>(L, 1, "AssetBundleManager");
    const std::string_view path = CheckString(L, 2);
    const std::string_view type = CheckString(L, 3);
    const auto platform = static_cast<int32_t>(luaL_optinteger(L, 4, 0));
    const bool fixPath = lua_toboolean(L, 5);
    auto* loader = dynamic_cast<AssetBundleAsyncLoader*>(
        manager->LoadAssetAsync(std::string(path), type, platform, fixPath));
    if (!loader) return luaL_error(L, "LoadAssetAsync gave no pooled loader");
    ValueType<LoaderLoan>::Push(L, LoaderLoan{loader, loader->Loan()});
    return 1;
}
int GetIsBattle(lua_State* L) {
    Push(L, CheckObject<AssetBundleManager>(L, 1, "AssetBundleManager")->IsBattle);
    return 1;
}
int SetIsBattle(lua_State* L) {
    CheckObject<AssetBundleManager>(L, 1, "AssetBundleManager")->IsBattle = lua_toboolean(L, 2);
    return 0;
}

}  // namespace

void BindAssetBundleManager(lua_State* L) {
    ClassBuilder(L, "AssetBundleManager", "Loads content by address")
        .StaticProperty("Instance", ManagerInstance, nullptr, "AssetBundleManager")
        .Property("IsBattle", GetIsBattle, SetIsBattle, "boolean")
        .Method("LoadAssetAsync", LoadAssetAsync,
                "fun(assetPath: string, assetType: string, platform?: integer, "
                "bNeedFixPath?: boolean): AssetBundleAsyncLoader");
}

}  // namespace dh::lua
