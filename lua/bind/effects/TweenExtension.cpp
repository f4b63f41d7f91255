// TweenExtension: moves and scales of an object's transform and float tweens for scripts.
// `trans` is a GameObject or any of its components; `onComplete` runs once, then its
// reference is released.
#include "effects/TweenExtension.h"

#include "lua/ClassBuilder.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

using Vec3Op = TweenExtension::TweenPtr (*)(engine::Transform&, glm::vec3, float,
                                            TweenExtension::Callback);
using FloatOp = TweenExtension::TweenPtr (*)(engine::Transform&, float, float,
                                             TweenExtension::Callback);

// Lets scripts start tweens on an object's transform or on a plain float, and kill an object's
// tweens. Two templates read the arguments, one for vector and one for single-number end values,
// with the engine function as template parameter, so every Lua name gets its own plain C function.
// Each starter ends in PushTween, which gives the script a Tween handle, or nil for a null result.
// Transform tweens need a live object and raise an error without one.
engine::GameObject* CheckTrans(lua_State* L) {
    engine::GameObject* go = ToGameObjectOrOwner(L, 1);
    if (!go) luaL_error(L, "bad argument #1: a live GameObject or component expected");
    return go;
}

template <Vec3Op Op>
int Vec3Tween(lua_State* L) {
    engine::GameObject* go = CheckTrans(L);
    const glm::vec3 end = CheckVec3(L, 2);
    const auto duration = static_cast<float>(luaL_checknumber(L, 3));
    // The callback is converted only after this check, so a bad duration raises its error before a
    // reference to the Lua function is taken.
    auto tween =
        Op(go->GetTransform(), end, duration, ToCallback(L, 4, "TweenExtension onComplete"));
    PushTween(L, std::move(tween));
    return 1;
}

// Same stack layout as Vec3Tween, but slot 2 is one number: DOLocalMoveX(go, 5, 0.5) reads end 5
// and duration 0.5.
template <FloatOp Op>
int FloatTween(lua_State* L) {
    engine::GameObject* go = CheckTrans(L);
    const auto end = static_cast<float>(luaL_checknumber(L, 2));
    const auto duration = static_cast<float>(luaL_checknumber(L, 3));
    auto tween =
        Op(go->GetTransform(), end, duration, ToCallback(L, 4, "TweenExtension onComplete"));
    PushTween(L, std::move(tween));
    return 1;
}

int To(lua_State* L) {
    const auto start = static_cast<float>(luaL_checknumber(L, 1));
    const auto to = static_cast<float>(luaL_checknumber(L, 2));
    const auto duration = static_cast<float>(luaL_checknumber(L, 3));
    // The setter is required here, unlike the optional onComplete of the transform tweens.
    luaL_checktype(L, 4, LUA_TFUNCTION);
    // Pop takes the value on top of the stack, so a copy goes there and the argument stays in slot
    // 4.
    lua_pushvalue(L, 4);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    // Capturing the reference by value keeps the Lua function reachable for as long as the tween
    // holds this callback.
    auto tween = TweenExtension::To(start, to, duration, [fn](float value) {
        // Runs on the main state because L may be a coroutine that has ended by the time the tween
        // updates. Without a main state the value is dropped.
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        lua_pushnumber(main, value);
        // An error is logged and stops here, so it does not reach the code that updates the tween.
        if (auto error = ProtectedCall(main, 1, 0))
            LogLuaError("TweenExtension.To setter err : ", *error);
    });
    PushTween(L, std::move(tween));
    return 1;
}

int Kill(lua_State* L) {
    // No CheckTrans here: a null object is passed on to Kill and raises no error at this point.
    // Missing flags read as false.
    engine::GameObject* go = ToGameObjectOrOwner(L, 1);
    Push(L, TweenExtension::Kill(go, lua_toboolean(L, 2), lua_toboolean(L, 3)));
    return 1;
}

}  // namespace

void BindTweenExtension(lua_State* L) {
    using T = TweenExtension;
    // The signature must match the template it is registered with: vec3 for Vec3Tween, one for
    // FloatTween.
    const std::string vec3 =
        "fun(trans: GameObject|table, endValue: table, duration: number, "
        "onComplete?: function): Tween";
    const std::string one =
        "fun(trans: GameObject|table, endValue: number, duration: number, "
        "onComplete?: function): Tween";
    ClassBuilder(L, "TweenExtension", "Tweens of an object's position and scale, and of a float")
        .Function("DOMove", Vec3Tween<&T::DOMove>, vec3)
        .Function("DOLocalMove", Vec3Tween<&T::DOLocalMove>, vec3)
        .Function("DOLocalMoveX", FloatTween<&T::DOLocalMoveX>, one)
        .Function("DOLocalMoveY", FloatTween<&T::DOLocalMoveY>, one)
        .Function("DOLocalMoveZ", FloatTween<&T::DOLocalMoveZ>, one)
        .Function("DOScale", Vec3Tween<&T::DOScale>, vec3)
        .Function("DOScaleX", FloatTween<&T::DOScaleX>, one)
        .Function("DOScaleY", FloatTween<&T::DOScaleY>, one)
        .Function("DOScaleZ", FloatTween<&T::DOScaleZ>, one)
        .Function("To", To,
                  "fun(start: number, to: number, duration: number, setter: fun(value: number)): "
                  "Tween")
        .Function("Kill", Kill,
                  "fun(obj: GameObject|table|nil, complete: boolean, withCallbacks: boolean): "
                  "integer");
}

}  // namespace dh::lua
