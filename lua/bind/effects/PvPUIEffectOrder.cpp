// PvPUIEffectOrder: re-basing an effect's sorting orders on its view, for scripts.
#include "effects/PvPUIEffectOrder.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Forwards a view's sorting order from scripts to the component that orders an effect's parts.
// Both setters check the handle first and then the number, and return nothing to Lua.
constexpr const char* kName = "PvPUIEffectOrder";

int SetOrder(lua_State* L) {
    auto* order = CheckObject<PvPUIEffectOrder>(L, 1, kName);
    // luaL_checkinteger takes 3.0 as 3 but raises a Lua error for 3.5, so an order is not rounded
    // silently.
    order->SetOrder(static_cast<int32_t>(luaL_checkinteger(L, 2)));
    return 0;
}
int SetMinOrder(lua_State* L) {
    auto* order = CheckObject<PvPUIEffectOrder>(L, 1, kName);
    // Takes the same kind of argument as SetOrder; only the component method differs.
    order->SetMinOrder(static_cast<int32_t>(luaL_checkinteger(L, 2)));
    return 0;
}

}  // namespace

void BindPvPUIEffectOrder(lua_State* L) {
    ClassBuilder(L, kName, "Sorting orders of an effect shown inside the UI")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<PvPUIEffectOrder>(s, kName); },
            "fun(go: GameObject): PvPUIEffectOrder")
        .Method("SetOrder", SetOrder, "fun(viewOrder: integer)")
        .Method("SetMinOrder", SetMinOrder, "fun(viewOrder: integer)");
}

}  // namespace dh::lua
