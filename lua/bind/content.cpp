// Content loading for scripts: AssetBundleManager and its loaders.
//
//   local loader = AssetBundleManager.Instance:LoadAssetAsync(path, "TextAsset", 0, false)
//   coroutine.yield(loader)            -- inside Coroutine.Start
//   local text = loader.asset and loader.asset.text
//   loader:Dispose()
//
// Loaders are pooled and lent again after Dispose, so a script's loader value remembers its
// loan: once disposed it reads as null and cannot touch the loader's next loan.
#include <new>

#include "content/AssetBundleAsyncLoader.h"
#include "content/AssetBundleManager.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

constexpr const char* kLoaderMeta = "dh:AssetBundleAsyncLoader";
constexpr const char* kAssetMeta = "dh:Asset";

// ---- assets: name for all; text and bytes (the same Lua string) for text assets
int AssetIndex(lua_State* L) {
    const auto& asset = *static_cast<engine::AssetPtr*>(luaL_checkudata(L, 1, kAssetMeta));
    const std::string_view key = CheckString(L, 2);
    const auto* text = dynamic_cast<const engine::TextAsset*>(asset.get());
    if (key == "name")
        Push(L, asset->Name());
    else if (key == "type")
        Push(L, asset->TypeName());
    else if (text && (key == "text" || key == "bytes"))
        Push(L, text->Bytes());
    else
        lua_pushnil(L);
    return 1;
}
int AssetGc(lua_State* L) {
    static_cast<engine::AssetPtr*>(luaL_checkudata(L, 1, kAssetMeta))->~shared_ptr();
    return 0;
}
void PushAsset(lua_State* L, engine::AssetPtr asset) {
    if (!asset) {
        lua_pushnil(L);
        return;
    }
    new (lua_newuserdatauv(L, sizeof(engine::AssetPtr), 0)) engine::AssetPtr(std::move(asset));
    luaL_setmetatable(L, kAssetMeta);
}

// ---- loaders
struct LoaderLoan {
    AssetBundleAsyncLoader* loader;
    uint64_t loan;
    bool Current() const { return loader->Loan() == loan; }
};

LoaderLoan& CheckLoan(lua_State* L, int index) {
    return *static_cast<LoaderLoan*>(luaL_checkudata(L, index, kLoaderMeta));
}
// The loader of a loan that has not been disposed, else a Lua error.
AssetBundleAsyncLoader& CheckLoader(lua_State* L, int index) {
    LoaderLoan& loan = CheckLoan(L, index);
    if (!loan.Current()) luaL_error(L, "the loader has been disposed");
    return *loan.loader;
}
void PushLoader(lua_State* L, AssetBundleAsyncLoader* loader) {
    new (lua_newuserdatauv(L, sizeof(LoaderLoan), 0)) LoaderLoan{loader, loader->Loan()};
    luaL_setmetatable(L, kLoaderMeta);
}

// Done when the load has completed, or when the loan ended (nothing left to wait for).
engine::Wait LoaderWait(lua_State* L, int index) {
    const LoaderLoan loan = *static_cast<LoaderLoan*>(lua_touserdata(L, index));
    return engine::Wait::Until([loan] { return !loan.Current() || loan.loader->IsDone(); });
}

int LoaderDispose(lua_State* L) {
    LoaderLoan& loan = CheckLoan(L, 1);
    if (loan.Current()) loan.loader->Dispose();
    return 0;
}
int LoaderIsNull(lua_State* L) {
    Push(L, !CheckLoan(L, 1).Current());
    return 1;
}
int LoaderAwait(lua_State* L) {
    CheckLoan(L, 1);
    PushWait(L, LoaderWait(L, 1));
    return 1;
}
int LoaderIndex(lua_State* L) {
    const std::string_view key = CheckString(L, 2);
    if (key == "Dispose") {
        lua_pushcfunction(L, LoaderDispose);
    } else if (key == "IsNull") {
        lua_pushcfunction(L, LoaderIsNull);
    } else if (key == "Await") {
        lua_pushcfunction(L, LoaderAwait);
    } else {
        AssetBundleAsyncLoader& loader = CheckLoader(L, 1);
        if (key == "isDone" || key == "isOver")
            Push(L, loader.IsDone());
        else if (key == "progress")
            Push(L, loader.Progress());
        else if (key == "Sequence")
            Push(L, loader.Sequence);
        else if (key == "asset")
            PushAsset(L, loader.asset);
        else
            lua_pushnil(L);
    }
    return 1;
}

void RegisterValueTypes(lua_State* L) {
    luaL_newmetatable(L, kAssetMeta);
    lua_pushcfunction(L, AssetIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, AssetGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    luaL_newmetatable(L, kLoaderMeta);
    lua_pushcfunction(L, LoaderIndex);
    lua_setfield(L, -2, "__index");
    SetWaitAdapter(L, LoaderWait);
    lua_pop(L, 1);
}

// ---- AssetBundleManager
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
    PushLoader(L, loader);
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

void RecordValueTypes() {
    StubRegistry& stubs = StubRegistry::Instance();
    stubs.BeginValueType("Asset", "A loaded asset; text assets carry their bytes");
    stubs.AddMember("Asset", "name", "string");
    stubs.AddMember("Asset", "type", "string");
    stubs.AddMember("Asset", "text", "string?");
    stubs.AddMember("Asset", "bytes", "string?");
    const std::string loader = "AssetBundleAsyncLoader";
    stubs.BeginValueType(loader,
                         "A pooled load by address: yield it inside Coroutine.Start to wait, "
                         "read asset, then Dispose (it reads as null afterwards)");
    stubs.AddMember(loader, "isDone", "boolean");
    stubs.AddMember(loader, "isOver", "boolean");
    stubs.AddMember(loader, "progress", "number");
    stubs.AddMember(loader, "Sequence", "integer");
    stubs.AddMember(loader, "asset", "Asset?");
    stubs.AddMember(loader, "Await", "fun(self: AssetBundleAsyncLoader): Wait");
    stubs.AddMember(loader, "Dispose", "fun(self: AssetBundleAsyncLoader)");
    stubs.AddMember(loader, "IsNull", "fun(self: AssetBundleAsyncLoader): boolean");
}

}  // namespace

void BindContent(lua_State* L) {
    RegisterValueTypes(L);
    RecordValueTypes();
    ClassBuilder(L, "AssetBundleManager", "Loads content by address")
        .StaticProperty("Instance", ManagerInstance, nullptr, "AssetBundleManager")
        .Property("IsBattle", GetIsBattle, SetIsBattle, "boolean")
        .Method("LoadAssetAsync", LoadAssetAsync,
                "fun(assetPath: string, assetType: string, platform?: integer, "
                "bNeedFixPath?: boolean): AssetBundleAsyncLoader");
}

}  // namespace dh::lua
