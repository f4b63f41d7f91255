// UpdateManager: brings the content system up (built-in list, catalog update, pre-download).
#include "content/UpdateManager.h"

#include <stdexcept>

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/StubRegistry.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

UpdateManager& Updater(lua_State* L) {
    return *CheckObject<UpdateManager>(L, 1, "UpdateManager");
}
int UpdaterInstance(lua_State* L) {
    PushObject(L, UpdateManager::Instance(), "UpdateManager");
    return 1;
}
// The routines run on the manager; scripts get a Wait to yield on.
template <engine::Routine (UpdateManager::*routine)()>
int UpdaterRoutine(lua_State* L) {
    // Self is checked before the routine is created, so a wrong argument 1 starts nothing.
    UpdateManager& m = Updater(L);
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
    // Reads no argument and needs no instance, which is why it is bound as a Function and not as a
    // Method.
    Push(L, UpdateManager::GetTimeStamp());
    return 1;
}
// buildInBundleData reads as a table copy {BuildInBundleNames = {...}}; assigning a table of
// that form replaces the list.
int GetBuildInBundleData(lua_State* L) {
    // Changing the returned table, as in buildInBundleData.BuildInBundleNames[1] = "x", does not
    // reach this list; a script has to assign a whole table back.
    const auto& names = Updater(L).buildInBundleData.BuildInBundleNames;
    lua_createtable(L, 0, 1);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        Push(L, names[i]);
        // With the name on top, the list sits at -2; the call pops the name. Lua lists start at 1,
        // so names[0] goes to slot 1.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    // Pops the list into the outer table, which is left on top as the result.
    lua_setfield(L, -2, "BuildInBundleNames");
    return 1;
}
int SetBuildInBundleData(lua_State* L) {
    UpdateManager& m = Updater(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    // Drops extra arguments so that the field fetched next lands at index 3, where the code below
    // expects it.
    lua_settop(L, 2);
    lua_getfield(L, 2, "BuildInBundleNames");
    // A missing BuildInBundleNames is accepted and counts as an empty list, so assigning {} clears
    // the names.
    if (!lua_isnil(L, 3) && !lua_istable(L, 3))
        throw std::runtime_error(
            "buildInBundleData.BuildInBundleNames: a list of strings expected");
    // Names are gathered here first, so a bad entry throws with the manager's old list untouched.
    // The Lua calls that can raise on bad input come before this object exists.
    BuildInBundleData data;
    const lua_Integer count = lua_istable(L, 3) ? static_cast<lua_Integer>(lua_rawlen(L, 3)) : 0;
    for (lua_Integer i = 1; i <= count; ++i) {
        // Tests the actual type, so numbers are refused rather than converted: {"a", 5} throws at
        // i = 2 and names entry [2].
        if (lua_rawgeti(L, 3, i) != LUA_TSTRING) {
            throw std::runtime_error("buildInBundleData.BuildInBundleNames[" + std::to_string(i) +
                                     "]: string expected");
        }
        data.BuildInBundleNames.emplace_back(CheckString(L, -1));
        // Removes the entry so the stack does not grow with the length of the list.
        lua_pop(L, 1);
    }
    m.buildInBundleData = std::move(data);
    return 0;
}

}  // namespace

void BindUpdateManager(lua_State* L) {
    StubRegistry& stubs = StubRegistry::Instance();
    // Scripts see this type as a plain table, so it gets only a stub entry, with no class behind
    // it.
    stubs.BeginValueType("BuildInBundleData", "The bundles shipped inside the package (a copy)");
    stubs.AddMember("BuildInBundleData", "BuildInBundleNames", "string[]");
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
}

}  // namespace dh::lua
