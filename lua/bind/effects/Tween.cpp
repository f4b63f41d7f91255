// Tween: the handle of a running tween that TweenExtension hands back. Its settings chain
// (t:SetEase("OutBack"):SetLoops(2, "Yoyo")) and take effect before it starts playing.
#include "engine/tween/Tween.h"

#include <string>

#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

// Exposes a tween to Lua as a value type whose methods take the handle from stack slot 1 and
// forward to the tween it holds. The setters read and check their arguments before they touch the
// tween, so a bad ease or loop name raises a Lua error and leaves it as it was. Setters, Pause and
// Play return the handle for chaining, while Kill and Complete return nothing. Other bindings hand
// tweens to scripts through PushTween.
engine::Tween& Of(lua_State* L) {
    return *ValueType<TweenHandle>::Check(L, 1).tween;
}

// Returns the very value the method was called on, so a chain keeps working on one handle and
// creates no new ones.
int Self(lua_State* L) {
    lua_pushvalue(L, 1);
    return 1;
}

engine::Ease CheckEase(lua_State* L, int index) {
    // Tests the actual type, not convertibility, so the string "3" is looked up as a name and
    // never as a number. A failed lookup in either branch falls through to the shared error.
    if (lua_type(L, index) == LUA_TNUMBER) {
        if (auto ease = engine::EaseFromNumber(static_cast<int>(luaL_checkinteger(L, index))))
            return *ease;
    } else if (auto ease = engine::EaseFromName(CheckString(L, index))) {
        return *ease;
    }
    luaL_error(L,
               "bad argument #%d: an ease name (\"Linear\", \"OutQuad\", ...) or number expected",
               index);
    // Not reached, since luaL_error does not return; it only satisfies the return type.
    return engine::Ease::Linear;
}

engine::LoopType CheckLoopType(lua_State* L, int index) {
    // A missing or nil type means Restart, so t:SetLoops(3) is enough. The names below are
    // case-sensitive: "yoyo" raises the error.
    if (lua_isnoneornil(L, index)) return engine::LoopType::Restart;
    const std::string_view name = CheckString(L, index);
    if (name == "Restart") return engine::LoopType::Restart;
    if (name == "Yoyo") return engine::LoopType::Yoyo;
    if (name == "Incremental") return engine::LoopType::Incremental;
    luaL_error(L, "bad argument #%d: \"Restart\", \"Yoyo\" or \"Incremental\" expected", index);
    return engine::LoopType::Restart;
}

int Kill(lua_State* L) {
    // A missing argument reads as false, so t:Kill() does not ask for completion.
    Of(L).Kill(lua_toboolean(L, 2));
    return 0;
}
int Complete(lua_State* L) {
    Of(L).Complete();
    return 0;
}
int Pause(lua_State* L) {
    Of(L).Pause();
    return Self(L);
}
int Play(lua_State* L) {
    Of(L).Play();
    return Self(L);
}
int IsActive(lua_State* L) {
    Push(L, Of(L).IsActive());
    return 1;
}
int IsPlaying(lua_State* L) {
    Push(L, Of(L).IsPlaying());
    return 1;
}
int SetEase(lua_State* L) {
    engine::Tween& t = Of(L);
    const engine::Ease ease = CheckEase(L, 2);
    // Nil keeps a default: SetEase("OutBack", nil, 0.5) uses kDefaultOvershoot with a period of
    // 0.5.
    const auto overshoot = static_cast<float>(luaL_optnumber(L, 3, engine::kDefaultOvershoot));
    t.SetEase(ease, overshoot, static_cast<float>(luaL_optnumber(L, 4, 0)));
    return Self(L);
}
int SetDelay(lua_State* L) {
    Of(L).SetDelay(static_cast<float>(luaL_checknumber(L, 2)));
    return Self(L);
}
int SetLoops(lua_State* L) {
    engine::Tween& t = Of(L);
    const auto loops = static_cast<int>(luaL_checkinteger(L, 2));
    t.SetLoops(loops, CheckLoopType(L, 3));
    return Self(L);
}
int SetUpdate(lua_State* L) {
    Of(L).SetUpdate(lua_toboolean(L, 2));
    return Self(L);
}

}  // namespace

void PushTween(lua_State* L, std::shared_ptr<engine::Tween> tween) {
    // Of dereferences the pointer without a test, so a null tween must become nil here and not a
    // handle.
    if (!tween) {
        lua_pushnil(L);
        return;
    }
    ValueType<TweenHandle>::Push(L, TweenHandle{std::move(tween)});
}

void BindTween(lua_State* L) {
    ValueType<TweenHandle>(L, "Tween", "A running tween; does nothing once killed")
        .Method("Kill", Kill, "fun(complete?: boolean)")
        .Method("Complete", Complete, "fun()")
        .Method("Pause", Pause, "fun(): Tween")
        .Method("Play", Play, "fun(): Tween")
        .Method("IsActive", IsActive, "fun(): boolean")
        .Method("IsPlaying", IsPlaying, "fun(): boolean")
        .Method("SetEase", SetEase,
                "fun(ease: string|integer, overshootOrAmplitude?: number, period?: number): Tween")
        .Method("SetDelay", SetDelay, "fun(seconds: number): Tween")
        .Method("SetLoops", SetLoops,
                "fun(loops: integer, loopType?: 'Restart'|'Yoyo'|'Incremental'): Tween")
        .Method("SetUpdate", SetUpdate, "fun(independentOfTimeScale: boolean): Tween");
}

}  // namespace dh::lua
