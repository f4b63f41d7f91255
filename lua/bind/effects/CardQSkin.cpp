// CardQSkin: the skin's action states for scripts. CardQSkin.ActionState holds the state
// values; a completion callback receives {AnimationName, TrackIndex, Loop} of the entry.
#include "effects/CardQSkin.h"

#include "lua/ClassBuilder.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

constexpr const char* kName = "CardQSkin";
using State = CardQSkin::ActionState;

CardQSkin* Skin(lua_State* L) {
    return CheckObject<CardQSkin>(L, 1, kName);
}

void PushColor(lua_State* L, glm::vec4 color) {
    lua_createtable(L, 0, 4);
    const char* channels[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        // lua_setfield pops the value, so the table is on top again at each turn and -2 finds it
        // after the next push: color[0] becomes r and color[3] becomes a.
        Push(L, color[i]);
        lua_setfield(L, -2, channels[i]);
    }
}

// The range check before the cast keeps other integers out of the enum: 5 passes, 6 and -1 raise
// an error. The bound 5 also appears in the loop of ActionStates, so a new state needs both
// changed.
State CheckState(lua_State* L, int index) {
    const lua_Integer value = luaL_checkinteger(L, index);
    if (value < 0 || value > 5) luaL_argerror(L, index, "an ActionState value (0..5) expected");
    return static_cast<State>(value);
}

// Copies the three values into a plain table, so a script may keep it after the callback, when the
// engine's entry may have changed or gone.
void PushEntry(lua_State* L, const engine::TrackEntry& entry) {
    lua_createtable(L, 0, 3);
    Push(L, entry.AnimationName());
    lua_setfield(L, -2, "AnimationName");
    Push(L, entry.TrackIndex());
    lua_setfield(L, -2, "TrackIndex");
    Push(L, entry.Loop());
    lua_setfield(L, -2, "Loop");
}

// Nil or no argument gives an empty callback; anything else but a function is an error. The
// closure holds fn, so the script function stays alive until the callback is dropped.
CardQSkin::CompleteCallback ToCompleteCallback(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    luaL_checktype(L, index, LUA_TFUNCTION);
    lua_pushvalue(L, index);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    return [fn](engine::TrackEntry& entry) {
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        PushEntry(main, entry);
        if (auto error = ProtectedCall(main, 1, 0))
            LogLuaError("CardQSkin complete err : ", *error);
    };
}

// Builds a new table on each read, so a script that alters it does not affect later reads.
int ActionStates(lua_State* L) {
    lua_createtable(L, 0, 6);
    for (int v = 0; v <= 5; ++v) {
        Push(L, v);
        lua_setfield(L, -2, CardQSkin::StateName(static_cast<State>(v)));
    }
    return 1;
}
int ChangeState(lua_State* L) {
    CardQSkin* skin = Skin(L);
    skin->ChangeState(CheckState(L, 2), lua_toboolean(L, 3), ToCompleteCallback(L, 4));
    return 0;
}
int SetAlpha(lua_State* L) {
    Skin(L)->SetAlpha(static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}
int SetSkeletonGraphic(lua_State* L) {
    PushObject(L, Skin(L)->SetSkeletonGraphic(), "SkeletonGraphic");
    return 1;
}
int SetColor(lua_State* L) {
    CardQSkin* skin = Skin(L);
    skin->SetColor(CheckColor(L, 2));
    return 0;
}
int GetColor(lua_State* L) {
    PushColor(L, Skin(L)->GetColor());
    return 1;
}
int InitState(lua_State* L) {
    Skin(L)->InitState();
    return 0;
}
// The script gets copies: changing a field of the returned table does nothing to the skin until
// the list is assigned to States again.
int States(lua_State* L) {
    const auto& states = Skin(L)->States;
    lua_createtable(L, static_cast<int>(states.size()), 0);
    for (size_t i = 0; i < states.size(); ++i) {
        lua_createtable(L, 0, 3);
        Push(L, static_cast<int>(states[i].State));
        lua_setfield(L, -2, "State");
        Push(L, states[i].AnimationName);
        lua_setfield(L, -2, "AnimationName");
        Push(L, states[i].SoundName);
        lua_setfield(L, -2, "SoundName");
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}
int SetStates(lua_State* L) {
    CardQSkin* skin = Skin(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    std::vector<CardQSkin::ActionStateInfo> states;
    const lua_Integer n = luaL_len(L, 2);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, 2, i);
        luaL_checktype(L, -1, LUA_TTABLE);
        // A fixed index is needed because each field read pushes a value and would shift a
        // negative index.
        const int entry = lua_gettop(L);
        lua_getfield(L, entry, "State");
        const State state = CheckState(L, -1);
        lua_getfield(L, entry, "AnimationName");
        lua_getfield(L, entry, "SoundName");
        // AnimationName is at -2 and SoundName at -1, the order they were pushed in; either may be
        // missing and then becomes "". State has no default and must be 0 to 5.
        states.push_back({state, luaL_optstring(L, -2, ""), luaL_optstring(L, -1, "")});
        // Drops the entry table and its three fields together, so the stack is at the same height
        // for each entry however long the list.
        lua_settop(L, entry - 1);
    }
    // Replaces the list only after every entry has passed, so an error in the third of five leaves
    // the skin with its old states.
    skin->States = std::move(states);
    return 0;
}
int InitialState(lua_State* L) {
    Push(L, static_cast<int>(Skin(L)->initialState));
    return 1;
}
int SetInitialState(lua_State* L) {
    CardQSkin* skin = Skin(L);
    skin->initialState = CheckState(L, 2);
    return 0;
}

}  // namespace

void BindCardQSkin(lua_State* L) {
    ClassBuilder(L, kName, "A card's skeletal skin with named action states")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<CardQSkin>(s, kName); },
            "fun(go: GameObject): CardQSkin")
        .StaticProperty("ActionState", ActionStates, nullptr,
                        "{None: integer, Attack: integer, Hit: integer, Drag: integer, "
                        "Idle_1: integer, Idle_2: integer}")
        .Method("ChangeState", ChangeState,
                "fun(state: integer, loop: boolean, complete?: fun(entry: table))")
        .Method("SetAlpha", SetAlpha, "fun(alpha: number)")
        .Method("SetSkeletonGraphic", SetSkeletonGraphic, "fun(): SkeletonGraphic?")
        .Method("SetColor", SetColor, "fun(color: table)")
        .Method("GetColor", GetColor, "fun(): table")
        .Method("InitState", InitState, "fun()")
        .Property("States", States, SetStates, "table[]")
        .Property("initialState", InitialState, SetInitialState, "integer");
}

}  // namespace dh::lua
