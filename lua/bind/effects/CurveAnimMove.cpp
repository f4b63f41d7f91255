// CurveAnimMove: Play and the fields of the move. `curve` reads and takes a list of keys
// {{time = 0, value = 0, inTangent = 0, outTangent = 1}, ...}; StartPoint and EndPoint are
// {x, y, z} tables; TweenKind is 0 (RectTransform) or 1 (Transform); onComplete takes a
// function (or nil) and reads as whether one is set.
#include "effects/CurveAnimMove.h"

#include <cmath>
#include <vector>

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Exposes the settings of a curve-driven move to scripts and lets them start it. Each getter and
// setter finds the component through Self and works on its fields directly, with no copy kept on
// the Lua side. Tables handed out are fresh copies, so changing one has no effect until it is
// assigned back. Setters check their input before they write, so a bad value raises a Lua error
// and leaves the field as it was.
constexpr const char* kName = "CurveAnimMove";

CurveAnimMove* Self(lua_State* L) {
    return CheckObject<CurveAnimMove>(L, 1, kName);
}

// Reads one number of the key table at `key` and leaves the stack as it found it. A missing
// optional field gives 0; a missing required one falls through to the number test and raises the
// error there.
float KeyField(lua_State* L, int key, const char* name, bool required) {
    lua_getfield(L, key, name);
    if (lua_isnil(L, -1) && !required) {
        lua_pop(L, 1);
        return 0;
    }
    if (!lua_isnumber(L, -1)) luaL_error(L, "curve key: %s must be a number", name);
    const lua_Number v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // NaN and the infinities pass the number test above, so they are turned away here, before they
    // can get into a curve.
    if (!std::isfinite(v)) luaL_error(L, "curve key: %s must be finite", name);
    return static_cast<float>(v);
}

int Curve(lua_State* L) {
    const auto& keys = Self(L)->curve.Keys();
    lua_createtable(L, static_cast<int>(keys.size()), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        // One table per key: lua_setfield pops each number into it, then lua_rawseti pops the
        // finished table into the list. C++ key 0 becomes list entry 1.
        lua_createtable(L, 0, 4);
        const std::pair<const char*, float> fields[] = {{"time", keys[i].time},
                                                        {"value", keys[i].value},
                                                        {"inTangent", keys[i].inTangent},
                                                        {"outTangent", keys[i].outTangent}};
        for (auto [name, v] : fields) {
            lua_pushnumber(L, v);
            lua_setfield(L, -2, name);
        }
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

// Key `i` of the table at 2, checked (raises a Lua error for a bad key).
engine::Keyframe CheckKey(lua_State* L, lua_Integer i) {
    if (lua_rawgeti(L, 2, i) != LUA_TTABLE) luaL_error(L, "curve key %d must be a table", i);
    // The absolute index keeps pointing at the key table while KeyField pushes and pops above it.
    const int key = lua_gettop(L);
    // Braces evaluate from left to right, so a key lacking both time and value is reported for its
    // time.
    const engine::Keyframe k{KeyField(L, key, "time", true), KeyField(L, key, "value", true),
                             KeyField(L, key, "inTangent", false),
                             KeyField(L, key, "outTangent", false)};
    // Dropping the key table keeps the stack level, however many keys SetCurve walks through.
    lua_pop(L, 1);
    return k;
}

// Replaces the whole curve rather than merging keys. An empty table skips both loops and sets a
// curve without keys.
int SetCurve(lua_State* L) {
    CurveAnimMove* move = Self(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    const lua_Integer n = luaL_len(L, 2);
    // Every key is checked before any C++ object is made: a Lua error unwinds past them.
    for (lua_Integer i = 1; i <= n; ++i) CheckKey(L, i);
    std::vector<engine::Keyframe> keys;
    for (lua_Integer i = 1; i <= n; ++i) keys.push_back(CheckKey(L, i));
    move->curve = engine::AnimationCurve(std::move(keys));
    return 0;
}

// The member is a template argument, so one body serves StartPoint and EndPoint and each instance
// is still a plain function that Lua can call.
template <glm::vec3 CurveAnimMove::*Member>
int Point(lua_State* L) {
    PushVec3(L, Self(L)->*Member);
    return 1;
}
template <glm::vec3 CurveAnimMove::*Member>
int SetPoint(lua_State* L) {
    CurveAnimMove* move = Self(L);
    // The whole vector is replaced: assigning {x = 5} gives (5, 0, 0) and does not keep the old y
    // and z.
    move->*Member = CheckVec3(L, 2);
    return 0;
}

template <float CurveAnimMove::*Member>
int Number(lua_State* L) {
    Push(L, Self(L)->*Member);
    return 1;
}
// Lua numbers are doubles, so the value is narrowed to float and may read back slightly different,
// as 0.1 does.
template <float CurveAnimMove::*Member>
int SetNumber(lua_State* L) {
    CurveAnimMove* move = Self(L);
    move->*Member = static_cast<float>(luaL_checknumber(L, 2));
    return 0;
}

int Kind(lua_State* L) {
    Push(L, static_cast<int>(Self(L)->TweenKind));
    return 1;
}
int SetKind(lua_State* L) {
    CurveAnimMove* move = Self(L);
    const lua_Integer kind = luaL_checkinteger(L, 2);
    // Tested before the cast, so this setter can store no other enum value. A fraction such as 0.5
    // has already been refused by luaL_checkinteger.
    if (kind != 0 && kind != 1) return luaL_error(L, "TweenKind must be 0 (RectTransform) or 1");
    move->TweenKind = static_cast<CurveAnimMove::Tweenkind>(kind);
    return 0;
}

int OnComplete(lua_State* L) {
    Push(L, static_cast<bool>(Self(L)->onComplete));
    return 1;
}
int SetOnComplete(lua_State* L) {
    // The handle is checked in its own statement, because in an assignment the right side is
    // evaluated first and a bad callback would be reported before a bad handle.
    CurveAnimMove* move = Self(L);
    move->onComplete = ToCallback(L, 2, "CurveAnimMove onComplete");
    return 0;
}

int Play(lua_State* L) {
    Self(L)->Play();
    return 0;
}

}  // namespace

// The two constants give scripts names for the values TweenKind takes. Get is a lambda without
// captures, because the shared helper also needs the class name, which a Lua function signature
// has no room for.
void BindCurveAnimMove(lua_State* L) {
    using C = CurveAnimMove;
    ClassBuilder(L, kName, "Moves its object from StartPoint to EndPoint, y along a curve")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<C>(s, kName); },
            "fun(go: GameObject): CurveAnimMove")
        .Constant("RectTransform", static_cast<lua_Integer>(C::Tweenkind::RectTransform))
        .Constant("Transform", static_cast<lua_Integer>(C::Tweenkind::Transform))
        .Property("TweenKind", Kind, SetKind, "integer")
        .Property("curve", Curve, SetCurve, "table")
        .Property("StartPoint", Point<&C::StartPoint>, SetPoint<&C::StartPoint>, "table")
        .Property("EndPoint", Point<&C::EndPoint>, SetPoint<&C::EndPoint>, "table")
        .Property("TimeClamp", Number<&C::TimeClamp>, SetNumber<&C::TimeClamp>, "number")
        .Property("StartDelayTime", Number<&C::StartDelayTime>, SetNumber<&C::StartDelayTime>,
                  "number")
        .Property("onComplete", OnComplete, SetOnComplete, "boolean")
        .Method("Play", Play, "fun()");
}

}  // namespace dh::lua
