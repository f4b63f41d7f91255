// MinionVFXDissolve: a minion card's dissolve for scripts.
#include "effects/MinionVFXDissolve.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Lets scripts start and stop a minion card's dissolve and read or set its one flag. The calls go
// through Dissolve, which checks the handle in argument 1, and then straight to the component.
constexpr const char* kName = "MinionVFXDissolve";

MinionVFXDissolve* Dissolve(lua_State* L) {
    return CheckObject<MinionVFXDissolve>(L, 1, kName);
}

// Play(complete) or Play(complete, profileld).
int Play(lua_State* L) {
    MinionVFXDissolve* dissolve = Dissolve(L);
    auto complete = ToCallback(L, 2, "MinionVFXDissolve complete");
    // Two separate calls, so that without a third argument the component's own Play decides on the
    // profile and no default is repeated here.
    if (lua_isnoneornil(L, 3))
        dissolve->Play(std::move(complete));
    else
        dissolve->Play(std::move(complete), static_cast<int32_t>(luaL_checkinteger(L, 3)));
    return 0;
}
int Disable(lua_State* L) {
    Dissolve(L)->Disable();
    return 0;
}
int RoreZOR(lua_State* L) {
    Push(L, Dissolve(L)->RoreZOR);
    return 1;
}
int SetRoreZOR(lua_State* L) {
    // Lua truth applies: nil, false or a missing value clears the flag, while 0 and "" set it.
    Dissolve(L)->RoreZOR = lua_toboolean(L, 2);
    return 0;
}

}  // namespace

void BindMinionVFXDissolve(lua_State* L) {
    ClassBuilder(L, kName, "The dissolve of a minion card")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<MinionVFXDissolve>(s, kName); },
            "fun(go: GameObject): MinionVFXDissolve")
        .Method("Play", Play, "fun(complete?: fun(), profileld?: integer)")
        .Method("Disable", Disable, "fun()")
        .Property("RoreZOR", RoreZOR, SetRoreZOR, "boolean");
}

}  // namespace dh::lua
