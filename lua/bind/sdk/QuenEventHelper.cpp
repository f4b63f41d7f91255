// QuenEventHelper: analytics events for scripts. OnQuenEvent(eventId, {name, value, …}).
#include "sdk/QuenEventHelper.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

// Sends analytics events from scripts and offers the event ids as read-only strings. Texts
// flattens the script's list into a vector that OnQuenEvent passes on with the id. Arguments start
// at index 1, so the functions are called with a dot. A list that is absent or no table counts as
// empty, but a missing id raises a Lua error.
std::vector<std::string> Texts(lua_State* L, int index) {
    std::vector<std::string> out;
    if (!lua_istable(L, index)) return out;
    const lua_Integer n = luaL_len(L, index);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, index, i);
        // An entry that is neither string nor number becomes empty text instead of being dropped,
        // which keeps names and values paired: {"a", true, "b", 2} gives "a", "", "b", "2".
        out.emplace_back(lua_isstring(L, -1) ? lua_tostring(L, -1) : "");
        lua_pop(L, 1);
    }
    return out;
}

int OnQuenEvent(lua_State* L) {
    QuenEventHelper::OnQuenEvent(luaL_checkstring(L, 1), Texts(L, 2));
    return 0;
}
int OnConsumeCandyDetail(lua_State* L) {
    // The three numbers are required and raise an error when missing; the two texts fall back to
    // "".
    QuenEventHelper::OnConsumeCandyDetail(static_cast<int32_t>(luaL_checkinteger(L, 1)),
                                          static_cast<int32_t>(luaL_checkinteger(L, 2)),
                                          static_cast<int32_t>(luaL_checkinteger(L, 3)),
                                          luaL_optstring(L, 4, ""), luaL_optstring(L, 5, ""));
    return 0;
}
template <const std::string* id>
int EventId(lua_State* L) {
    Push(L, *id);
    return 1;
}

}  // namespace

void BindQuenEventHelper(lua_State* L) {
    ClassBuilder(L, "QuenEventHelper", "Analytics events")
        .StaticProperty("EventId_Guide", EventId<&QuenEventHelper::EventId_Guide>, nullptr,
                        "string")
        .StaticProperty("EventId_BuyItem", EventId<&QuenEventHelper::EventId_BuyItem>, nullptr,
                        "string")
        .StaticProperty("EventId_UseItem", EventId<&QuenEventHelper::EventId_UseItem>, nullptr,
                        "string")
        .StaticProperty("EvnetId_MonsterBattle", EventId<&QuenEventHelper::EvnetId_MonsterBattle>,
                        nullptr, "string")
        .StaticProperty("EventId_Attack", EventId<&QuenEventHelper::EventId_Attack>, nullptr,
                        "string")
        .Function("OnQuenEvent", OnQuenEvent, "fun(eventId: string, args: string[])")
        .Function("OnConsumeCandyDetail", OnConsumeCandyDetail,
                  "fun(gameItemId: integer, consume: integer, left: integer, reason: string, "
                  "productName: string)");
}

}  // namespace dh::lua
