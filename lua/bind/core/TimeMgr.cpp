// TimeMgr: the server clock and second-resolution timers.
#include "core/TimeMgr.h"

#include <stdexcept>

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/core/CoreBindings.h"

namespace dh::lua {
namespace {

TimeMgr& CheckTimeMgr(lua_State* L) {
    return *CheckObject<TimeMgr>(L, 1, "TimeMgr");
}
int TimeMgrInstance(lua_State* L) {
    PushObject(L, &TimeMgr::Instance(), "TimeMgr");
    return 1;
}
int Now(lua_State* L) {
    Push(L, CheckTimeMgr(L).Now());
    return 1;
}
int InitTime(lua_State* L) {
    // The receiver is checked before the argument, so a call written with a dot in place of a
    // colon fails on slot 1 and not on the tick.
    TimeMgr& t = CheckTimeMgr(L);
    t.InitTime(luaL_checkinteger(L, 2));
    return 0;
}
int GetCountDown(lua_State* L) {
    TimeMgr& t = CheckTimeMgr(L);
    Push(L, t.GetCountDown(luaL_checkinteger(L, 2)));
    return 1;
}
int GetCountDownStr(lua_State* L) {
    // Static on the C++ side, so there is no receiver and the number is in slot 1, unlike
    // GetCountDown, which finds its own in slot 2.
    Push(L, TimeMgr::GetCountDownStr(luaL_checkinteger(L, 1)));
    return 1;
}
int TimeToString(lua_State* L) {
    const lua_Integer sec = luaL_checkinteger(L, 1);
    // Lua truth decides the flag: a missing argument or nil counts as false, and the number 0
    // counts as true.
    Push(L, TimeMgr::ToString(sec, lua_toboolean(L, 2)));
    return 1;
}
// A date the parts cannot make (a month or day of 0, ...) is a Lua error.
int ToSecond(lua_State* L) {
    const std::string_view text = CheckString(L, 1);
    const std::string_view sym = CheckString(L, 2);
    std::optional<int64_t> seconds = TimeMgr::TryToSecond(text, sym.empty() ? '-' : sym.front());
    // Tests presence, not value: a date that works out to 0 seconds is pushed as 0 and raises
    // nothing.
    if (!seconds)
        throw std::runtime_error("TimeMgr.ToSecond: not a valid date: " + std::string(text));
    Push(L, *seconds);
    return 1;
}

}  // namespace

void BindTimeMgr(lua_State* L) {
    ClassBuilder(L, "TimeMgr", "Server clock and second-resolution timers")
        .StaticProperty("Instance", TimeMgrInstance, nullptr, "TimeMgr")
        .Method("Now", Now, "fun(): integer")
        .Method("InitTime", InitTime, "fun(tick: integer)")
        .Method("GetCountDown", GetCountDown, "fun(endTime: integer): integer")
        .Function("GetCountDownStr", GetCountDownStr, "fun(date: integer): string")
        .Function("ToString", TimeToString, "fun(sec: integer, s: boolean): string")
        .Function("ToSecond", ToSecond, "fun(str: string, spiltSym: string): integer");
}

}  // namespace dh::lua
