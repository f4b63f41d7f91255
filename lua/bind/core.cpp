// Core services for scripts: GameUtility, EngineObjectExtention and the TimeMgr helpers.
#include "core/ApplicationPauseSignal.h"
#include "core/EngineObjectExtention.h"
#include "core/GameUtility.h"
#include "core/TimeMgr.h"
#include "engine/core/Log.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// ---- GameUtility
int GetPassWord(lua_State* L) {
    Push(L, GameUtility::PassWord);
    return 1;
}
// Assigning GameUtility.PassWord in a script ends here, with the new value in slot 1 because a
// static property has no receiver. The std::string copy gives the field its own bytes, since Lua
// may collect the argument after the call.
int SetPassWord(lua_State* L) {
    luaL_checkstring(L, 1);
    GameUtility::PassWord = std::string(CheckString(L, 1));
    return 0;
}
int GetIV(lua_State* L) {
    Push(L, GameUtility::IV);
    return 1;
}
int GetPlatform(lua_State* L) {
    Push(L, GameUtility::GetPlatform());
    return 1;
}
int GetSystemLanguage(lua_State* L) {
    Push(L, GameUtility::GetSystemLanguage());
    return 1;
}
int CurrentUnixMs(lua_State* L) {
    Push(L, GameUtility::CurrentUnixMs());
    return 1;
}
int GetTimeStamp(lua_State* L) {
    Push(L, GameUtility::GetTimeStamp());
    return 1;
}
int SetFrameRate(lua_State* L) {
    GameUtility::SetFrameRate(static_cast<int32_t>(luaL_checkinteger(L, 1)));
    return 0;
}
int ClipBoard(lua_State* L) {
    GameUtility::ClipBoard(CheckString(L, 1));
    return 0;
}
int GetFileExtension(lua_State* L) {
    Push(L, GameUtility::GetFileExtension(CheckString(L, 1)));
    return 1;
}
int SafeDeleteDir(lua_State* L) {
    Push(L, GameUtility::SafeDeleteDir(CheckString(L, 1)));
    return 1;
}
int SafeDeleteFile(lua_State* L) {
    Push(L, GameUtility::SafeDeleteFile(CheckString(L, 1)));
    return 1;
}
int SafeReadAllBytes(lua_State* L) {
    const std::string_view path = CheckString(L, 1);
    std::optional<std::string> bytes = GameUtility::SafeReadAllBytes(path);
    // The optional keeps "no result" apart from "no bytes": an absent value becomes nil, while a
    // present but empty string is still pushed as "".
    if (bytes)
        Push(L, *bytes);
    else
        lua_pushnil(L);
    return 1;
}
int SafeWriteAllBytes(lua_State* L) {
    Push(L, GameUtility::SafeWriteAllBytes(CheckString(L, 1), CheckString(L, 2)));
    return 1;
}
int EncodeAES(lua_State* L) {
    Push(L, GameUtility::EncodeAES(CheckString(L, 1)));
    return 1;
}
int DecodeAES(lua_State* L) {
    std::optional<std::string> plain = GameUtility::DecodeAES(CheckString(L, 1));
    if (plain)
        Push(L, *plain);
    else
        lua_pushnil(L);
    return 1;
}

// ---- EngineObjectExtention
int IsNull(lua_State* L) {
    Push(L, IsNullObject(L, 1));
    return 1;
}

// ---- TimeMgr
TimeMgr& CheckTimeMgr(lua_State* L) {
    return *CheckObject<TimeMgr>(L, 1, "TimeMgr");
}
int TimeMgrInstance(lua_State* L) {
    // Pushes the address of the one instance, not a copy, so InitTime called through it acts on
    // the same object that C++ code reaches with TimeMgr::Instance().
    PushObject(L, &TimeMgr::Instance(), "TimeMgr");
    return 1;
}
int Now(lua_State* L) {
    Push(L, CheckTimeMgr(L).Now());
    return 1;
}
int InitTime(lua_State* L) {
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
    Push(L, TimeMgr::GetCountDownStr(luaL_checkinteger(L, 1)));
    return 1;
}
int TimeToString(lua_State* L) {
    const lua_Integer sec = luaL_checkinteger(L, 1);
    Push(L, TimeMgr::ToString(sec, lua_toboolean(L, 2)));
    return 1;
}
int ToSecond(lua_State* L) {
    const std::string_view text = CheckString(L, 1);
    const std::string_view sym = CheckString(L, 2);
    // Only the first character of the separator counts: "/" and "/-" both pass '/', and an empty
    // one passes '-'. The empty test must come first, as front() on an empty view is undefined.
    Push(L, TimeMgr::ToSecond(text, sym.empty() ? '-' : sym.front()));
    return 1;
}

// ---- signals: Signal:Add(fn) / Signal:Remove(fn); a script function is its own identity.
template <class S, class... A>
int SignalAdd(lua_State* L) {
    // Index -1 is the last argument, so both Signal:Add(fn) and Signal.Add(fn) find the function.
    luaL_checktype(L, -1, LUA_TFUNCTION);
    const void* key = lua_topointer(L, -1);
    // Pop takes the top value off the stack, so a copy is pushed for it and the argument itself
    // stays in place.
    lua_pushvalue(L, -1);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    // The listener holds fn by value and so keeps the function alive; its address, used as the
    // key, cannot pass to another function while the listener is registered.
    SignalFactory::Create<S>().AddListener(Handler<A...>::Keyed(key, [fn](A... args) {
        // The signal can fire long after this call, when L may be a finished coroutine, so the
        // handler runs on the state fn supplies and does nothing when there is none.
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        (Push(main, args), ...);
        // For ApplicationPauseSignal the pack holds one bool, so this calls the function with 1
        // argument and drops its results. A script error ends in the log and is not passed on to
        // whoever raised the signal.
        if (auto error = ProtectedCall(main, sizeof...(A), 0))
            engine::Log::Error("signal handler err : " + error->message + "\n" + error->traceback);
    }));
    return 0;
}

// Builds a handler with the function's address as key and an empty callable, since the key alone
// identifies the listener. The script must pass the very function it added: another closure with
// the same body can have a different address and then does not match.
template <class S, class... A>
int SignalRemove(lua_State* L) {
    luaL_checktype(L, -1, LUA_TFUNCTION);
    SignalFactory::Create<S>().RemoveListener(Handler<A...>::Keyed(lua_topointer(L, -1), {}));
    return 0;
}

}  // namespace

void BindCore(lua_State* L) {
    ClassBuilder(L, "ApplicationPauseSignal", "Pause or focus loss (true), resume (false)")
        .Function("Add", SignalAdd<ApplicationPauseSignal, bool>,
                  "fun(self, fn: fun(paused: boolean))")
        .Function("Remove", SignalRemove<ApplicationPauseSignal, bool>,
                  "fun(self, fn: fun(paused: boolean))");
    ClassBuilder(L, "GameUtility", "Files, the script-key cipher, platform and time helpers")
        .StaticProperty("PassWord", GetPassWord, SetPassWord, "string")
        .StaticProperty("IV", GetIV, nullptr, "string")
        .Function("GetPlatform", GetPlatform, "fun(): string")
        .Function("GetSystemLanguage", GetSystemLanguage, "fun(): integer")
        .Function("CurrentUnixMs", CurrentUnixMs, "fun(): integer")
        .Function("GetTimeStamp", GetTimeStamp, "fun(): string")
        .Function("SetFrameRate", SetFrameRate, "fun(frame: integer)")
        .Function("ClipBoard", ClipBoard, "fun(str: string)")
        .Function("GetFileExtension", GetFileExtension, "fun(path: string): string")
        .Function("SafeDeleteDir", SafeDeleteDir, "fun(folderPath: string): boolean")
        .Function("SafeDeleteFile", SafeDeleteFile, "fun(filePath: string): boolean")
        .Function("SafeReadAllBytes", SafeReadAllBytes, "fun(inFile: string): string?")
        .Function("SafeWriteAllBytes", SafeWriteAllBytes,
                  "fun(outFile: string, outBytes: string): boolean")
        .Function("EncodeAES", EncodeAES, "fun(bytes: string): string")
        .Function("DecodeAES", DecodeAES, "fun(bytes: string): string?");
    ClassBuilder(L, "EngineObjectExtention",
                 "Null test that reads destroyed engine objects as null")
        .Function("IsNull", IsNull, "fun(o: any): boolean");
    // Method entries read the receiver from slot 1 and their arguments from slot 2; Function
    // entries start their arguments at slot 1. Changing an entry from one to the other means
    // shifting the indices in its function too.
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
