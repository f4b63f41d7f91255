// The engine as scripts see it: Application, Time, GameObject, and the waits and coroutines
// of the routine runner.
#include "engine/core/Engine.h"

#include "core/GameUtility.h"
#include "engine/core/Log.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaCoroutine.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// Gives scripts the running engine: quitting, frame time, scene objects and waiting. Functions
// that need the engine fetch the current one on each call and keep no pointer. Scene objects reach
// Lua as handles that are resolved again on every use, and waits as values that a coroutine yields
// to the routine runner. Coroutine.Start returns such a wait too, so one coroutine can yield until
// another has ended. BindEngine registers all the classes.
engine::Engine& E() {
    return engine::Engine::Current();
}

// ---- Application
int Quit(lua_State* L) {
    // A missing or nil code quits with 0.
    E().Quit(static_cast<int>(luaL_optinteger(L, 1, 0)));
    return 0;
}
int Platform(lua_State* L) {
    Push(L, GameUtility::GetPlatform());
    return 1;
}

// ---- Time
template <class F>
int TimeValue(lua_State* L, F get) {
    // The getter picks one field and Push is chosen by that field's own type, so a new time value
    // needs only another one-line function and its registration.
    Push(L, get(E().GetTime()));
    return 1;
}
int DeltaTime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.deltaTime; });
}
int UnscaledDeltaTime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.unscaledDeltaTime; });
}
int FixedDeltaTime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.fixedDeltaTime; });
}
int TimeSinceStart(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.time; });
}
int Realtime(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.realtimeSinceStartup; });
}
int FrameCount(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.frameCount; });
}
int TimeScale(lua_State* L) {
    return TimeValue(L, [](auto& t) { return t.timeScale; });
}
int SetTimeScale(lua_State* L) {
    // The new value is in slot 1 because a static property has no object before it; SetObjectName,
    // which has one, reads slot 2.
    E().SetTimeScale(static_cast<float>(luaL_checknumber(L, 1)));
    return 0;
}

// ---- GameObject
int FindObject(lua_State* L) {
    PushObject(L, E().Find(CheckString(L, 1)), "GameObject");
    return 1;
}
int NewObject(lua_State* L) {
    const char* name = luaL_optstring(L, 1, "New Game Object");
    PushObject(L, E().CreateGameObject(name), "GameObject");
    return 1;
}
int DestroyObject(lua_State* L) {
    // An argument that resolves to null is skipped without an error here.
    if (engine::Object* o = ToObject(L, 1)) E().Destroy(o);
    return 0;
}
int ObjectName(lua_State* L) {
    Push(L, CheckObject<engine::GameObject>(L, 1, "GameObject")->Name());
    return 1;
}
int SetObjectName(lua_State* L) {
    // The object is resolved before the name is read, so a bad handle is reported ahead of a bad
    // name.
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    go->SetName(std::string(CheckString(L, 2)));
    return 0;
}
int ActiveSelf(lua_State* L) {
    Push(L, CheckObject<engine::GameObject>(L, 1, "GameObject")->ActiveSelf());
    return 1;
}
int SetActive(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    // Lua truthiness applies: SetActive(0) activates the object, while false, nil or a missing
    // argument deactivates it.
    go->SetActive(lua_toboolean(L, 2));
    return 0;
}

// ---- Wait
int NextFrame(lua_State* L) {
    PushWait(L, engine::Wait::NextFrame());
    return 1;
}
int EndOfFrame(lua_State* L) {
    PushWait(L, engine::Wait::EndOfFrame());
    return 1;
}
int Seconds(lua_State* L) {
    // Returns at once with a wait value; the pause comes when the coroutine yields it.
    PushWait(L, engine::Wait::Seconds(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
int SecondsRealtime(lua_State* L) {
    PushWait(L, engine::Wait::SecondsRealtime(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
// Until(fn): waits until fn() returns true. An error in fn ends the wait (logged).
int Until(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Drops extra arguments so that the function is on top for Pop. With Until(fn, 5) the
    // reference would otherwise be taken to 5.
    lua_settop(L, 1);
    LuaRef predicate = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    // The closure owns a copy of the reference, which keeps the predicate reachable while the wait
    // exists.
    PushWait(
        L, engine::Wait::Until([predicate] {
            lua_State* main = predicate.MainState();
            // With no main state there is nothing left to ask, so true ends the wait; false would
            // leave it pending.
            if (!main) return true;
            predicate.Push(main);
            if (auto error = ProtectedCall(main, 0, 1)) {
                engine::Log::Error("Wait.Until err : " + error->message + "\n" + error->traceback);
                // Ends the wait, since false would have the failing predicate called again and the
                // error logged each time.
                return true;
            }
            // Any result except nil and false counts as done, so a predicate that returns 0 ends
            // the wait.
            const bool done = lua_toboolean(main, -1);
            // The single result must come off again, or the main stack would grow with each poll.
            lua_pop(main, 1);
            return done;
        }));
    return 1;
}

// ---- Coroutine
int StartCoroutine(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // The function sits below its arguments: Start(fn, a, b) has a top of 3 and passes on 2.
    const int nargs = lua_gettop(L) - 1;
    engine::RoutineHandle handle = StartLuaCoroutine(L, nargs, nullptr);
    // The wait is tied to the new routine, so yielding it resumes the caller after that routine
    // ends.
    PushWait(L, engine::Wait::For(handle));
    return 1;
}

}  // namespace

void BindEngine(lua_State* L) {
    ClassBuilder(L, "Application", "The running application")
        .Function("Quit", Quit, "fun(code?: integer)")
        .StaticProperty("platform", Platform, nullptr, "string");
    // Only timeScale gets a setter; the other entries pass nullptr in that place.
    ClassBuilder(L, "Time", "Frame time of the engine")
        .StaticProperty("deltaTime", DeltaTime, nullptr, "number")
        .StaticProperty("unscaledDeltaTime", UnscaledDeltaTime, nullptr, "number")
        .StaticProperty("fixedDeltaTime", FixedDeltaTime, nullptr, "number")
        .StaticProperty("time", TimeSinceStart, nullptr, "number")
        .StaticProperty("realtimeSinceStartup", Realtime, nullptr, "number")
        .StaticProperty("frameCount", FrameCount, nullptr, "integer")
        .StaticProperty("timeScale", TimeScale, SetTimeScale, "number");
    ClassBuilder(L, "GameObject", "A scene object; reads as null once destroyed")
        .Function("Find", FindObject, "fun(nameOrPath: string): GameObject?")
        .Function("New", NewObject, "fun(name?: string): GameObject")
        .Function("Destroy", DestroyObject, "fun(obj: GameObject)")
        .Property("name", ObjectName, SetObjectName, "string")
        .Property("activeSelf", ActiveSelf, nullptr, "boolean")
        .Method("SetActive", SetActive, "fun(active: boolean)");
    ClassBuilder(L, "Wait", "Awaitables for coroutine.yield inside Coroutine.Start")
        .Function("NextFrame", NextFrame, "fun(): Wait")
        .Function("EndOfFrame", EndOfFrame, "fun(): Wait")
        .Function("Seconds", Seconds, "fun(seconds: number): Wait")
        .Function("SecondsRealtime", SecondsRealtime, "fun(seconds: number): Wait")
        .Function("Until", Until, "fun(predicate: fun(): boolean): Wait");
    ClassBuilder(
        L, "Coroutine",
        "Lua coroutines on the routine runner: yield nothing (next frame), seconds or a Wait")
        .Function("Start", StartCoroutine, "fun(fn: function, ...): Wait");
}

}  // namespace dh::lua
