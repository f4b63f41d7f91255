// Content delivery for scripts: the version manifest (VersionManager and its VersionInfo
// record), the content update (UpdateManager) and content loading (AssetBundleManager and its
// loaders).
//
//   coroutine.yield(VersionManager.Instance:Init())
//   local bundle = VersionManager.Instance.vInfo.luaBundleName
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
#include "content/UpdateManager.h"
#include "content/VersionManager.h"
#include "core/CoroutineManager.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// Registry names of the metatables. luaL_checkudata compares against them, which is what makes the
// casts from raw userdata memory below valid, so each name must belong to one C++ type only.
constexpr const char* kLoaderMeta = "dh:AssetBundleAsyncLoader";
constexpr const char* kAssetMeta = "dh:Asset";
constexpr const char* kVersionInfoMeta = "dh:VersionInfo";

// ---- assets: name for all; text and bytes (the same Lua string) for text assets
int AssetIndex(lua_State* L) {
    // The pointer inside is never null, because PushAsset turns a null asset into nil and creates
    // no userdata for it.
    const auto& asset = *static_cast<engine::AssetPtr*>(luaL_checkudata(L, 1, kAssetMeta));
    const std::string_view key = CheckString(L, 2);
    // Null for an asset that is not text, so its text and bytes read as nil just as an unknown key
    // does.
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
    // The shared_ptr was built in Lua's memory, so only its destructor is run, which gives up one
    // reference; Lua releases the memory itself.
    static_cast<engine::AssetPtr*>(luaL_checkudata(L, 1, kAssetMeta))->~shared_ptr();
    return 0;
}
void PushAsset(lua_State* L, engine::AssetPtr asset) {
    // An absent asset becomes nil so that a script can test it with a plain `and`.
    if (!asset) {
        lua_pushnil(L);
        return;
    }
    new (lua_newuserdatauv(L, sizeof(engine::AssetPtr), 0)) engine::AssetPtr(std::move(asset));
    luaL_setmetatable(L, kAssetMeta);
}

// ---- loaders
struct LoaderLoan {
    // Not owned. The loader metatable has no __gc, so dropping the Lua value does not end the
    // loan; the script has to call Dispose. Current() reads through this pointer, so the loader
    // object must outlive the values that refer to it.
    AssetBundleAsyncLoader* loader;
    // The loader's loan number at the moment the value was pushed; it is not updated afterwards.
    uint64_t loan;
    // If the value was pushed under loan 7 and the loader now reports 8, the numbers differ and
    // the value counts as disposed, although the pointer still leads to a loader in use.
    bool Current() const { return loader->Loan() == loan; }
};

LoaderLoan& CheckLoan(lua_State* L, int index) {
    // Accepts a loan that has ended and raises only for a value of another type. Dispose, IsNull
    // and Await use it because they must work on a disposed loader.
    return *static_cast<LoaderLoan*>(luaL_checkudata(L, index, kLoaderMeta));
}
// The loader of a loan that has not been disposed, else a Lua error.
AssetBundleAsyncLoader& CheckLoader(lua_State* L, int index) {
    // The type is checked first, then the loan, so a wrong value and a disposed loader give
    // different errors.
    LoaderLoan& loan = CheckLoan(L, index);
    if (!loan.Current()) luaL_error(L, "the loader has been disposed");
    return *loan.loader;
}
void PushLoader(lua_State* L, AssetBundleAsyncLoader* loader) {
    // Loader and loan number are captured together; the loader must not be null here, which
    // LoadAssetAsync ensures before it calls.
    new (lua_newuserdatauv(L, sizeof(LoaderLoan), 0)) LoaderLoan{loader, loader->Loan()};
    luaL_setmetatable(L, kLoaderMeta);
}

// Done when the load has completed, or when the loan ended (nothing left to wait for).
engine::Wait LoaderWait(lua_State* L, int index) {
    // Copied out of the userdata, since the predicate may be polled after the Lua value has been
    // collected. The cast is unchecked: this runs as the adapter of the loader metatable or after
    // CheckLoan.
    const LoaderLoan loan = *static_cast<LoaderLoan*>(lua_touserdata(L, index));
    // The loan is tested first, so IsDone is not asked of a loader that has gone on to another
    // loan.
    return engine::Wait::Until([loan] { return !loan.Current() || loan.loader->IsDone(); });
}

int LoaderDispose(lua_State* L) {
    LoaderLoan& loan = CheckLoan(L, 1);
    // A repeated Dispose does nothing. Without the test it would end the loan of whoever holds the
    // loader now.
    if (loan.Current()) loan.loader->Dispose();
    return 0;
}
int LoaderIsNull(lua_State* L) {
    Push(L, !CheckLoan(L, 1).Current());
    return 1;
}
int LoaderAwait(lua_State* L) {
    // Called only for its type check, because LoaderWait casts without one.
    CheckLoan(L, 1);
    PushWait(L, LoaderWait(L, 1));
    return 1;
}
int LoaderIndex(lua_State* L) {
    const std::string_view key = CheckString(L, 2);
    // The three functions are handed out before the loan is checked, so they can still be fetched
    // from a disposed loader. The other keys, unknown ones included, go through CheckLoader and
    // raise once the loan has ended.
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

// ---- VersionInfo: a read-only copy of a manifest. A later download replaces the manager's
// record with a new one, so a copy a script holds keeps the values it was read with.
struct VersionInfoField {
    // Each row sets exactly one of the two member pointers and leaves the other null; the one that
    // is set decides whether the field reads as a string or a boolean.
    const char* name;
    std::string VersionInfo::*text;
    bool VersionInfo::*flag;
};
// The single list of the fields scripts can see. VersionInfoIndex reads values through it and
// RecordValueTypes takes names and types from it, so a new row serves both.
constexpr VersionInfoField kVersionInfoFields[] = {
    {"luaBundleName", &VersionInfo::luaBundleName, nullptr},
    {"isTovask", nullptr, &VersionInfo::isTovask},
    {"appIdPellin", &VersionInfo::appIdPellin, nullptr},
    {"WXAppIDPellin", &VersionInfo::WXAppIDPellin, nullptr},
    {"UrlPellin", &VersionInfo::UrlPellin, nullptr},
    {"appNamePellin", &VersionInfo::appNamePellin, nullptr},
    {"appIdTovask", &VersionInfo::appIdTovask, nullptr},
    {"WXAppIDTovask", &VersionInfo::WXAppIDTovask, nullptr},
    {"UrlTovask", &VersionInfo::UrlTovask, nullptr},
    {"appNameTovask", &VersionInfo::appNameTovask, nullptr},
    {"isTest", nullptr, &VersionInfo::isTest},
    {"isSDKLogin", nullptr, &VersionInfo::isSDKLogin},
    {"isApp", nullptr, &VersionInfo::isApp},
    {"version", &VersionInfo::version, nullptr},
    {"ABCDN", &VersionInfo::ABCDN, nullptr},
};

int VersionInfoIndex(lua_State* L) {
    const auto& info = *static_cast<VersionInfo*>(luaL_checkudata(L, 1, kVersionInfoMeta));
    const std::string_view key = CheckString(L, 2);
    for (const auto& field : kVersionInfoFields) {
        if (key != field.name) continue;
        // For "isTest" the text pointer is null, so the boolean is pushed; for "version" it is
        // set, so the string is.
        if (field.text)
            Push(L, info.*field.text);
        else
            Push(L, info.*field.flag);
        return 1;
    }
    // An unknown name reads as nil, while assigning to one raises through __newindex.
    lua_pushnil(L);
    return 1;
}
int VersionInfoNewIndex(lua_State* L) {
    return luaL_error(L, "cannot set field '%s' of VersionInfo: the manifest is read-only",
                      luaL_tolstring(L, 2, nullptr));
}
int VersionInfoGc(lua_State* L) {
    static_cast<VersionInfo*>(luaL_checkudata(L, 1, kVersionInfoMeta))->~VersionInfo();
    return 0;
}
void PushVersionInfo(lua_State* L, const VersionInfo& info) {
    // Every read of vInfo makes a new copy, so two reads give distinct Lua values that do not
    // compare equal.
    new (lua_newuserdatauv(L, sizeof(VersionInfo), 0)) VersionInfo(info);
    luaL_setmetatable(L, kVersionInfoMeta);
}

// Has to run before the first push of these types: luaL_setmetatable looks the table up by name
// and would attach nothing if it were missing. Running it again finds the same tables and sets the
// same fields.
void RegisterValueTypes(lua_State* L) {
    luaL_newmetatable(L, kAssetMeta);
    lua_pushcfunction(L, AssetIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, AssetGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    luaL_newmetatable(L, kVersionInfoMeta);
    lua_pushcfunction(L, VersionInfoIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, VersionInfoNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, VersionInfoGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    luaL_newmetatable(L, kLoaderMeta);
    lua_pushcfunction(L, LoaderIndex);
    lua_setfield(L, -2, "__index");
    // Works on the table at the top of the stack, so it has to come before the pop. It lets a
    // script yield the loader itself, without calling Await.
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
    // A missing platform counts as 0, and a missing fifth argument as false.
    const auto platform = static_cast<int32_t>(luaL_optinteger(L, 4, 0));
    const bool fixPath = lua_toboolean(L, 5);
    // The loan number exists only on the pooled loader class, so the result is narrowed to it. A
    // null result or a loader of another class ends in the error below.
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
    // A property setter gets the object in slot 1 and the value in slot 2. Nil stores false, and a
    // number, even 0, stores true.
    CheckObject<AssetBundleManager>(L, 1, "AssetBundleManager")->IsBattle = lua_toboolean(L, 2);
    return 0;
}

// ---- VersionManager: a plain singleton whose class table stands for its instance, so
// `VersionManager.Instance:GetAppID()` and `VersionManager.GetAppID()` both work. Every access
// reads the current instance (a new engine gets a new one).
int VersionManagerInstance(lua_State* L) {
    // Looks the global up by name at each access, so the class table must be stored under exactly
    // this name.
    lua_getglobal(L, "VersionManager");
    return 1;
}
int GetVersionFile(lua_State* L) {
    Push(L, VersionManager::Instance().versionFile);
    return 1;
}
int SetVersionFile(lua_State* L) {
    // Slot 1 holds the value, as a static property has no self. The string is copied because the
    // view refers to Lua's memory.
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
    PushVersionInfo(L, VersionManager::Instance().vInfo);
    return 1;
}
int GetVersionData(lua_State* L) {
    Push(L, VersionManager::Instance().versionData);
    return 1;
}
// The download runs on the shared routine runner; scripts get a Wait to yield on.
int VersionInit(lua_State* L) {
    // Reads no arguments, so the self of a colon call is simply ignored. The routine is started
    // here, not when the script yields.
    PushWait(
        L, engine::Wait::For(CoroutineManager::StartCoroutine(VersionManager::Instance().Init())));
    return 1;
}
int VersionGetTimeStamp(lua_State* L) {
    Push(L, VersionManager::GetTimeStamp());
    return 1;
}
// A lua_CFunction has no parameter for the getter to call, so the getter is a template argument
// and each one yields its own C function. Self is ignored, which makes dot and colon calls equal.
template <std::string (VersionManager::*profileValue)() const>
int ActiveProfileValue(lua_State* L) {
    Push(L, (VersionManager::Instance().*profileValue)());
    return 1;
}
int VersionClear(lua_State*) {
    VersionManager::Instance().Clear();
    return 0;
}

// ---- UpdateManager
UpdateManager& Updater(lua_State* L) {
    // Raises when slot 1 is not a live UpdateManager, so callers can use the reference without a
    // null test.
    return *CheckObject<UpdateManager>(L, 1, "UpdateManager");
}
int UpdaterInstance(lua_State* L) {
    PushObject(L, UpdateManager::Instance(), "UpdateManager");
    return 1;
}
// The routines run on the manager; scripts get a Wait to yield on.
template <engine::Routine (UpdateManager::*routine)()>
int UpdaterRoutine(lua_State* L) {
    UpdateManager& m = Updater(L);
    // The member routine is created on the manager and handed to that same manager to run; the
    // Wait only observes it.
    PushWait(L, engine::Wait::For(m.StartCoroutine((m.*routine)())));
    return 1;
}
int IsLocalContains(lua_State* L) {
    UpdateManager& m = Updater(L);
    const std::string_view url = CheckString(L, 2);
    Push(L, m.IsLocalContains(std::string(url)));
    return 1;
}
int UpdaterGetTimeStamp(lua_State* L) {
    Push(L, UpdateManager::GetTimeStamp());
    return 1;
}
// buildInBundleData reads as a table copy {BuildInBundleNames = {...}}; assigning a table of
// that form replaces the list.
int GetBuildInBundleData(lua_State* L) {
    // Refers to the manager's own list, but the strings are copied into new tables. Changing the
    // table a script received has no effect on the manager until it is assigned back.
    const auto& names = Updater(L).buildInBundleData.BuildInBundleNames;
    lua_createtable(L, 0, 1);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        Push(L, names[i]);
        // Lua lists start at 1, so names[0] goes to index 1. The list is at -2 because the string
        // lies above it.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setfield(L, -2, "BuildInBundleNames");
    return 1;
}
int SetBuildInBundleData(lua_State* L) {
    UpdateManager& m = Updater(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    // Cuts the stack to the manager and the table, so the field read next lands in slot 3, the
    // index used throughout the lambda.
    lua_settop(L, 2);
    lua_getfield(L, 2, "BuildInBundleNames");
    // Failures inside return -1 with the message on top and do not raise on the spot, because a
    // longjmp would skip the destructor of `data`.
    return RaiseAfter(L, [&] {
        // Filled separately and moved into the manager only after every entry has passed, so a bad
        // list leaves the old one untouched.
        BuildInBundleData data;
        if (!lua_isnil(L, 3) && !lua_istable(L, 3)) {
            Push(L, "buildInBundleData.BuildInBundleNames: a list of strings expected");
            return -1;
        }
        // A table without the field gives a count of 0 and so replaces the list with an empty one.
        const lua_Integer count =
            lua_istable(L, 3) ? static_cast<lua_Integer>(lua_rawlen(L, 3)) : 0;
        for (lua_Integer i = 1; i <= count; ++i) {
            // The type must be a string; numbers are not converted. For {"a", 5} the first entry
            // passes and the second gives the error for BuildInBundleNames[2].
            if (lua_rawgeti(L, 3, i) != LUA_TSTRING) {
                Push(L, "buildInBundleData.BuildInBundleNames[" + std::to_string(i) +
                            "]: string expected");
                return -1;
            }
            data.BuildInBundleNames.emplace_back(CheckString(L, -1));
            // Popped only after the string has been copied; it keeps the stack from growing with
            // the length of the list.
            lua_pop(L, 1);
        }
        m.buildInBundleData = std::move(data);
        return 0;
    });
}

void RecordValueTypes() {
    // These types have handwritten metatables and do not go through ValueType, so their stub
    // records are written by hand too. A key added to AssetIndex or LoaderIndex needs its line
    // here, or the annotations will not show it.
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
    // AddMember records the type as given, so self is spelled out here; AddMethod would insert it.
    stubs.AddMember(loader, "Await", "fun(self: AssetBundleAsyncLoader): Wait");
    stubs.AddMember(loader, "Dispose", "fun(self: AssetBundleAsyncLoader)");
    stubs.AddMember(loader, "IsNull", "fun(self: AssetBundleAsyncLoader): boolean");
    stubs.BeginValueType("VersionInfo", "The version manifest (read-only)");
    // Taken from the field table, so these annotations cannot drift from what VersionInfoIndex
    // returns.
    for (const auto& field : kVersionInfoFields)
        stubs.AddMember("VersionInfo", field.name, field.text ? "string" : "boolean");
    stubs.BeginValueType("BuildInBundleData", "The bundles shipped inside the package (a copy)");
    stubs.AddMember("BuildInBundleData", "BuildInBundleNames", "string[]");
}

}  // namespace

void BindContent(lua_State* L) {
    // The metatables come before the classes, whose functions push values that need them.
    RegisterValueTypes(L);
    RecordValueTypes();
    // The calls are registered with Function although their types name a self: the self passed is
    // the class table and not an object handle, and the functions do not look at it.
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
    // The four routines share one template and differ only in the member pointer. GetTimeStamp is
    // static and needs no manager, while IsLocalContains checks for one in slot 1.
    ClassBuilder(L, "UpdateManager",
                 "Brings the content system up: built-in list, catalog update, pre-download")
        .StaticProperty("Instance", UpdaterInstance, nullptr, "UpdateManager")
        .Function("GetTimeStamp", UpdaterGetTimeStamp, "fun(): string")
        .Property("buildInBundleData", GetBuildInBundleData, SetBuildInBundleData,
                  "BuildInBundleData")
        .Method("InitializeAsync", UpdaterRoutine<&UpdateManager::InitializeAsync>, "fun(): Wait")
        .Method("LoadBundleDatas", UpdaterRoutine<&UpdateManager::LoadBundleDatas>, "fun(): Wait")
        .Method("CheckUpdates", UpdaterRoutine<&UpdateManager::CheckUpdates>, "fun(): Wait")
        .Method("PreDownAssetImpl", UpdaterRoutine<&UpdateManager::PreDownAssetImpl>, "fun(): Wait")
        .Method("IsLocalContains", IsLocalContains, "fun(url: string): boolean");
    // LoadAssetAsync returns a loader value tied to one loan, which the script must dispose of
    // itself.
    ClassBuilder(L, "AssetBundleManager", "Loads content by address")
        .StaticProperty("Instance", ManagerInstance, nullptr, "AssetBundleManager")
        .Property("IsBattle", GetIsBattle, SetIsBattle, "boolean")
        .Method("LoadAssetAsync", LoadAssetAsync,
                "fun(assetPath: string, assetType: string, platform?: integer, "
                "bNeedFixPath?: boolean): AssetBundleAsyncLoader");
}

}  // namespace dh::lua
