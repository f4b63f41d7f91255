// AutoAdjustText: label:AdjustText() sizes the label's rectangle to its text.
#include "ui/AutoAdjustText.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// One name for the class, the argument check and Get, so the three cannot drift apart.
constexpr const char* kName = "AutoAdjustText";

int AdjustText(lua_State* L) {
    CheckObject<AutoAdjustText>(L, 1, kName)->AdjustText();
    return 0;
}

}  // namespace

void BindAutoAdjustText(lua_State* L) {
    // Get adds the component when the object has none, so it can change the object; AdjustText
    // then works on what Get returned.
    ClassBuilder(L, kName, "Sizes a short label's rectangle to its text")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<AutoAdjustText>(s, kName); },
            "fun(go: GameObject): AutoAdjustText")
        .Method("AdjustText", AdjustText, "fun()");
}

}  // namespace dh::lua
