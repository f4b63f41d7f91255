// The bridge itself: chunks and loaders, protected calls, typed handlers and their release,
// disposal, engine object handles and Lua coroutines on the routine runner.
#include <gtest/gtest.h>

#include "core/ApplicationPauseSignal.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaEnv.h"
#include "lua/ObjectHandle.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Gives each test an engine and an environment with the bindings open. Scripts either assert in
// Lua, which makes RunLua fail, or leave globals for the test to read.
class LuaBridgeTest : public EngineFixture {
  protected:
    // `env` is already built when the constructor body runs, so the bindings are open before a
    // test starts.
    LuaBridgeTest() { lua::OpenBindings(env.L()); }

    lua_Integer GlobalInteger(const char* name) {
        lua_getglobal(env.L(), name);
        // lua_tointeger gives 0 for a missing global or one that does not convert, so an expected
        // value of 0 would prove nothing.
        const lua_Integer v = lua_tointeger(env.L(), -1);
        lua_pop(env.L(), 1);
        return v;
    }

    // As a member of the derived class it is destroyed before the EngineFixture part of the test
    // object.
    lua::LuaEnv env;
};

TEST_F(LuaBridgeTest, ChunkErrorsCarryTheChunkNameMessageAndTraceback) {
    auto error = env.DoString("local function f() error('boom') end\nf()", "chunk");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "[string \"chunk\"]:1: boom");
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(error->traceback.rfind("stack traceback:", 0), 0u);
    EXPECT_NE(error->traceback.find("in local 'f'"), std::string::npos) << error->traceback;

    auto syntax = env.DoString("x = = 1", "chunk");
    ASSERT_TRUE(syntax);
    EXPECT_NE(syntax->message.find("[string \"chunk\"]:1: unexpected symbol"), std::string::npos);

    // An error value need not be text; a table without a text form is described by its type so
    // that the message is never empty.
    auto object = env.DoString("error({})", "chunk");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->message, "(error object is a table value)");
}

TEST_F(LuaBridgeTest, CustomLoadersComeAfterPreloadAndNameTheChunkByPath) {
    std::vector<std::string> asked;
    // The loader gets the module name by reference and may replace it with a path. That path
    // becomes the chunk's name in errors and the second value of `...` in the chunk. Returning
    // nullopt means the module is not here.
    env.AddLoader([&](std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        if (path != "a.b.c") return std::nullopt;
        path = "a/b/c.lua";
        return std::string(
            "local name, where = ...\nreturn { where = where, boom = function() error('x') end }");
    });
    // `boom` stands on the second line of the loaded text, which gives "a/b/c.lua:2: x". The
    // second require has to return the same table, and "string" must be found without the loader.
    EXPECT_TRUE(RunLua(env, R"(
        local m = require("a.b.c")
        assert(m.where == "a/b/c.lua")
        local ok, err = pcall(m.boom)
        assert(err == "a/b/c.lua:2: x", err)
        assert(require("a.b.c") == m)
        assert(require("string") == string)
    )"));
    // One entry proves that the repeated require and the built-in module did not ask the loader.
    // This has to be checked before the next require, which adds "nope" to the list.
    EXPECT_EQ(asked, std::vector<std::string>{"a.b.c"});
    auto missing = env.DoString("require('nope')", "chunk");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->message.find("no such file 'nope' in CustomLoaders!"), std::string::npos);
}

TEST_F(LuaBridgeTest, TypedHandlersCallWithArgumentsAndReportErrors) {
    ASSERT_TRUE(RunLua(env, R"(
        function Two(a, b) got = a .. "|" .. b end
        function Floats(a, b) sum = math.floor((a + b) * 100 + 0.5) end
        function Fails() error("bad") end
        NotAFunction = 3
    )"));
    auto two = env.GetHandler<std::string, std::string>("Two");
    ASSERT_TRUE(two);
    // A handler returns an optional error, so false means that the call succeeded.
    EXPECT_FALSE(two("m", "1|2"));
    auto floats = env.GetHandler<float, float>("Floats");
    EXPECT_FALSE(floats(0.25f, 0.5f));
    // Both floats are exact in binary: 0.75 * 100 + 0.5 is 75.5, and floor gives 75.
    EXPECT_EQ(GlobalInteger("sum"), 75);
    EXPECT_FALSE(env.GetHandler<>("Missing"));
    // A global that exists but is no function gives an empty handler, just like a missing one;
    // neither is an error at this point.
    EXPECT_FALSE(env.GetHandler<>("NotAFunction"));
    auto error = env.GetHandler<>("Fails")();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "test:4: bad");
    EXPECT_NE(error->traceback.find("in function 'Fails'"), std::string::npos) << error->traceback;
}

TEST_F(LuaBridgeTest, DroppedHandlersAreReleasedByHousekeeping) {
    ASSERT_TRUE(RunLua(env, "function F() end"));
    lua_State* L = env.L();
    // The length of the registry's array part stands in for the number of references held, and is
    // compared after many handlers have come and gone.
    const int before = static_cast<int>(lua_rawlen(L, LUA_REGISTRYINDEX));
    {
        auto h = env.GetHandler<>("F");
        // The copy shares the reference with `h`: after both are gone the queue holds one entry,
        // not two.
        auto copy = h;
        EXPECT_TRUE(env.Core()->releaseQueue.empty());
    }
    // Dropping the last copy just queues the reference; Tick is what gives it back to Lua. Code
    // that drops handlers without ticking the environment would keep their functions alive.
    EXPECT_EQ(env.Core()->releaseQueue.size(), 1u);
    env.Tick();
    EXPECT_TRUE(env.Core()->releaseQueue.empty());
    // Freed slots are reused: handlers that come and go do not grow the registry.
    for (int i = 0; i < 100; ++i) {
        // `again` is still alive during the Tick of its own round and is dropped after it, so its
        // reference is freed by the next round's Tick. The one from the last round needs the Tick
        // after the loop.
        auto again = env.GetHandler<>("F");
        env.Tick();
    }
    env.Tick();
    // A leak of one slot per round would add about 100; the margin of 3 leaves room for references
    // that overlap.
    EXPECT_LE(static_cast<int>(lua_rawlen(L, LUA_REGISTRYINDEX)), before + 3);
}

TEST_F(LuaBridgeTest, DisposeClosesOnceAndHandlersTurnInert) {
    ASSERT_TRUE(RunLua(env, "function F() end"));
    auto h = env.GetHandler<>("F");
    std::string error;
    // `h` is held across the disposal on purpose: calling it afterwards has to return an error
    // without entering the closed Lua state.
    ASSERT_TRUE(env.Dispose(error));
    EXPECT_TRUE(env.IsDisposed());
    auto after = h();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->message, "the Lua environment of this handler has been disposed");
    // DoString returns an error when it fails, so true means that the chunk was refused.
    EXPECT_TRUE(env.DoString("x = 1"));
    // Disposing again reports success and does nothing more, so owners need not track whether it
    // has happened.
    EXPECT_TRUE(env.Dispose(error));
}

int TryDispose(lua_State* L) {
    // The environment comes in as a light userdata upvalue, a bare pointer that Lua neither owns
    // nor frees; the test's `env` has to outlive the function.
    auto* env = static_cast<lua::LuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string error;
    lua_pushboolean(L, env->Dispose(error));
    return 1;
}

TEST_F(LuaBridgeTest, DisposeIsRefusedWhileACallRunsInside) {
    lua_pushlightuserdata(env.L(), &env);
    lua_pushcclosure(env.L(), TryDispose, 1);
    lua_setglobal(env.L(), "TryDispose");
    // The script calls Dispose while RunLua is still executing in the same environment. Closing
    // the state there would pull it away from under the running call, so Dispose has to return
    // false and leave the environment usable.
    EXPECT_TRUE(RunLua(env, "assert(TryDispose() == false)"));
    EXPECT_FALSE(env.IsDisposed());
}

TEST_F(LuaBridgeTest, DestroyedObjectsReadAsNullAndNeverCrash) {
    ASSERT_TRUE(RunLua(env, R"(
        go = GameObject.New("Probe")
        assert(go.name == "Probe" and not go:IsNull())
        assert(GameObject.Find("Probe") == go)
        GameObject.Destroy(go)
    )"));
    // The object is gone after the next frame; the script's `go` stays a valid Lua value whose
    // target no longer exists.
    Step();
    EXPECT_EQ(Engine().Find("Probe"), nullptr);
    // Reading a property of a destroyed object raises an error that names the class, whereas
    // IsNull and tostring still answer. Scripts can therefore test a handle before they use it.
    EXPECT_TRUE(RunLua(env, R"(
        assert(go:IsNull() and EngineObjectExtention.IsNull(go))
        assert(EngineObjectExtention.IsNull(nil))
        assert(tostring(go) == 'GameObject (null)')
        local ok, err = pcall(function() return go.name end)
        assert(not ok and err:find("live GameObject expected"), err)
        assert(GameObject.Find("Probe") == nil)
    )"));
}

// One lookup serves a class's methods and properties: methods and getters read, setters write,
// and misuse is an error the script can catch.
TEST_F(LuaBridgeTest, BoundMembersReadWriteAndRefuseMisuse) {
    // Reading an unknown name gives nil, but writing one is an error, so a misspelt assignment is
    // noticed. `go.SetActive == go.SetActive` requires the same function value on each lookup. The
    // search for the message is a plain one because the hyphen in "read-only" is a special
    // character in Lua patterns. The class table GameObject, unlike its instances, accepts new
    // fields.
    EXPECT_TRUE(RunLua(env, R"lua(
        local go = GameObject.New("Probe")
        go.name = "Renamed"
        go:SetActive(false)
        assert(go.name == "Renamed" and go.activeSelf == false and go.nothing == nil)
        assert(type(go.SetActive) == "function" and go.SetActive == go.SetActive)
        local cases = {
            {function() go.activeSelf = true end, "the property is read-only"},
            {function() go.SetActive = 1 end, "cannot set field 'SetActive' of userdata"},
            {function() go.nothing = 1 end, "cannot set field 'nothing' of userdata"},
            {function() go:Nothing() end, "method 'Nothing'"},
        }
        for i, case in ipairs(cases) do
            local ok, err = pcall(case[1])
            assert(not ok and tostring(err):find(case[2], 1, true), i .. ": " .. tostring(err))
        end
        assert(go.activeSelf == false)
        GameObject.extra = 5
        assert(GameObject.extra == 5 and GameObject.nothing == nil)
    )lua"));
}

// The __index function of a class with properties is reachable from scripts: called with too
// few, too many or odd arguments it answers like a lookup and never crashes.
TEST_F(LuaBridgeTest, TheMemberLookupFunctionCalledByAScriptNeverCrashes) {
    // A missing key reads as nil, a surplus argument is ignored, and no argument at all gives nil.
    // A property such as `name` needs the object itself, so 5 in its place raises the usual error
    // about a live object.
    EXPECT_TRUE(RunLua(env, R"lua(
        local go = GameObject.New("Probe")
        local index = getmetatable(go).__index
        assert(type(index) == "function")
        assert(index(go, "name") == "Probe" and index(go, "SetActive") == go.SetActive)
        assert(index(go, "nothing") == nil and index(go, 1) == nil and index(go) == nil)
        assert(index() == nil and index(go, "name", "extra") == "Probe")
        local ok, err = pcall(index, 5, "name")
        assert(not ok and err:find("live GameObject expected"), err)
    )lua"));
}

// A bound class's methods take its own objects and those of classes derived from it, and
// refuse any other handle or value with the class's name.
class Base : public engine::Component {
  public:
    // The count is kept per component, so the calls on `base` and on `derived` do not add up.
    int calls = 0;
};
class Derived : public Base {};

int CountCall(lua_State* L) {
    // CheckObject raises a Lua error when argument 1 is not a live Base, so the member access is
    // reached just with a usable object. The count is raised first: the first call returns 1.
    lua_pushinteger(L, ++lua::CheckObject<Base>(L, 1, "Base")->calls);
    return 1;
}

TEST_F(LuaBridgeTest, MethodsTakeTheirClassAndDerivedClassesOnly) {
    lua_State* L = env.L();
    lua::ClassBuilder(L, "Base").Method("Count", CountCall, "fun(): integer");
    engine::GameObject* go = Engine().CreateGameObject("Holder");
    lua::PushObject(L, go->AddComponent<Base>(), "Base");
    lua_setglobal(L, "base");
    // The derived component is pushed under the name of its base class, as no class "Derived" is
    // bound. Count then has to accept it by its C++ type.
    lua::PushObject(L, go->AddComponent<Derived>(), "Base");
    lua_setglobal(L, "derived");
    lua::PushObject(L, go, "GameObject");
    lua_setglobal(L, "go");
    // `other` runs through an engine object of another class, a number, a table and a userdata
    // that is no engine object. All four have to give the same message, with nothing counted.
    EXPECT_TRUE(RunLua(env, R"lua(
        assert(base:Count() == 1 and derived:Count() == 1 and derived:Count() == 2)
        for i, other in ipairs({go, 5, {}, Wait.NextFrame()}) do
            local ok, err = pcall(base.Count, other)
            assert(not ok and err == "bad argument #1: live Base expected", i .. ": " .. err)
        end
    )lua"));
}

// Null is nil or a destroyed engine object; a value that is no engine object is not null.
TEST_F(LuaBridgeTest, IsNullAnswersFalseForValuesThatAreNoEngineObject) {
    ASSERT_TRUE(RunLua(env, R"(
        live = GameObject.New("Live")
        gone = GameObject.New("Gone")
        GameObject.Destroy(gone)
    )"));
    // Destroy takes effect with the frame, so `gone` reads as null from here on.
    Step();
    // The expected value is read by index, since the nil in the first case leaves a hole in its
    // table. A false value is not null, so the answer cannot come from a simple truth test.
    EXPECT_TRUE(RunLua(env, R"(
        local cases = {
            {"nil", nil, true}, {"a destroyed object", gone, true},
            {"a live object", live, false}, {"a string", "go", false}, {"a number", 5, false},
            {"a table", {}, false}, {"false", false, false}, {"true", true, false},
            {"a function", print, false}, {"a Wait", Wait.NextFrame(), false},
        }
        for _, case in ipairs(cases) do
            local name, value, expected = case[1], case[2], case[3]
            assert(EngineObjectExtention.IsNull(value) == expected, name)
        end
        assert(EngineObjectExtention.IsNull(), "no argument reads as nil")
    )"));
}

TEST_F(LuaBridgeTest, CoroutinesYieldFramesSecondsAndWaits) {
    // Each note carries the frame count, so the test checks order and timing together. A coroutine
    // runs up to its first yield inside Coroutine.Start, which is why "child7" and "start" are
    // noted in frame 0, in the order of the two calls. The 7 after the function arrives as its
    // argument `n`.
    ASSERT_TRUE(RunLua(env, R"(
        steps = {}
        local function note(s) steps[#steps + 1] = s .. "@" .. Time.frameCount end
        child = Coroutine.Start(function(n)
          note("child" .. n)
          coroutine.yield(Wait.Seconds(0.5))
          note("child done")
        end, 7)
        Coroutine.Start(function()
          note("start")
          coroutine.yield()
          note("next")
          coroutine.yield(0.1)
          note("seconds")
          coroutine.yield(child)
          note("after child")
          flag = false
          coroutine.yield(Wait.Until(function() return flag end))
          note("until")
        end)
    )"));
    StepFrames(60, 0.02);
    // Sixty frames have passed with `flag` still false; the condition is first met in the next
    // one, hence "until@61".
    ASSERT_TRUE(RunLua(env, "flag = true"));
    Step(0.02);
    // Entries without a full frame number are compared as prefixes, because rounding of the summed
    // times can shift them by a frame. The parent waits from frame 1 for 0.1 s, five frames of
    // 0.02 s, and so resumes in frame 6 or 7. The child's 0.5 s take 25 frames from frame 0, so it
    // ends in frame 25 or 26.
    ASSERT_TRUE(RunLua(env, R"(
        local expected = { "child7@0", "start@0", "next@1", "seconds@", "child done@",
                           "after child@", "until@61" }
        for i, s in ipairs(expected) do
          assert(steps[i]:sub(1, #s) == s, i .. ": " .. tostring(steps[i]))
        end
        assert(#steps == #expected)
        local function frame(i) return tonumber(steps[i]:match('@(%d+)')) end
        -- 0.1 s and 0.5 s of 0.02 s frames; the parent resumes in the frame the child ends.
        assert(frame(4) >= 6 and frame(4) <= 7 and frame(5) >= 25 and frame(5) <= 26)
        assert(frame(6) == frame(5))
    )"));
}

TEST_F(LuaBridgeTest, CoroutineErrorsAndBadYieldsEndTheCoroutineWithALog) {
    // Three ways to fail: an error after a resume, a yield of something that cannot be waited for,
    // and a yield from inside table.sort, whose comparison is called from C and cannot be
    // suspended. The statements that set `reached` must not run.
    ASSERT_TRUE(RunLua(env, R"(
        Coroutine.Start(function() coroutine.yield() error("late") end)
        Coroutine.Start(function() coroutine.yield({}) reached = true end)
        Coroutine.Start(function()
          table.sort({ 2, 1 }, function(a, b) coroutine.yield() return a < b end)
          reached = true
        end)
    )"));
    StepFrames(3);
    // Just the start is compared because the rest of the traceback depends on the Lua runtime; the
    // count of 1 shows that the error is not logged again in later frames.
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Error, "Lua coroutine error : test:2: late\nstack traceback:"),
        1u);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Lua coroutine error : cannot wait for a table value\n"));
    EXPECT_EQ(log.CountPrefix(LogLevel::Error,
                              "Lua coroutine error : attempt to yield across a C-call boundary\n"),
              1u);
    EXPECT_TRUE(RunLua(env, "assert(reached == nil)"));
}

TEST_F(LuaBridgeTest, AppAndTimeBindings) {
    // Half the time scale turns the 0.1 s step into a deltaTime of 0.05, while unscaledDeltaTime
    // stays at 0.1. The comparison allows 1e-6 for float rounding.
    Engine().SetTimeScale(0.5f);
    Step(0.1);
    EXPECT_TRUE(RunLua(env, R"(
        assert(math.abs(Time.deltaTime - 0.05) < 1e-6 and math.abs(Time.unscaledDeltaTime - 0.1) < 1e-6)
        assert(Time.frameCount == 1 and Time.timeScale == 0.5)
        Time.timeScale = 1
        assert(type(Application.platform) == "string")
        Application.Quit(3)
    )"));
    // Quit records a request and its code; the engine does not end here, so the test can go on and
    // read both.
    EXPECT_TRUE(Engine().QuitRequested());
    EXPECT_EQ(Engine().ExitCode(), 3);
    // An error is expected, so the result must not equal nullopt: deltaTime can be read but not
    // assigned, unlike timeScale above.
    EXPECT_FALSE(env.DoString("Time.deltaTime = 3", "chunk") == std::nullopt);
}

TEST_F(LuaBridgeTest, StubsDescribeTheBoundClasses) {
    // The annotations are text built from what the bindings registered, so the checks look for
    // single lines and do not depend on the order of the classes.
    const std::string stubs = lua::StubRegistry::Instance().WriteAnnotations();
    EXPECT_EQ(stubs.rfind("---@meta\n", 0), 0u);
    for (const char* line :
         {"---@class LuaZip\n", "---@field Encode fun(text: string): string\n",
          "---@field StartGame fun(self: LuaManagerPVP)\n",
          "---@field ReloadScript fun(self: LuaManagerPVP, scriptName: string)\n",
          "---@field PassWord string\n", "---@field Quit fun(code?: integer)\n",
          "GameObject = {}\n"})
        EXPECT_NE(stubs.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

TEST_F(LuaBridgeTest, ScriptsListenToSignalsAndRemoveTheirHandler) {
    // The function is kept in the global `onPause` because Remove has to be given the same
    // function value; a second function with the same body would be a different value in Lua.
    ASSERT_TRUE(RunLua(env, R"(
        pauses = {}
        onPause = function(paused) pauses[#pauses + 1] = tostring(paused) end
        ApplicationPauseSignal:Add(onPause)
    )"));
    SignalFactory::Create<ApplicationPauseSignal>().Dispatch(true);
    ASSERT_TRUE(RunLua(env, "ApplicationPauseSignal:Remove(onPause)"));
    // With the handler gone this dispatch must leave no trace: "true" in the list comes from the
    // first one, and "true,false" would mean that Remove did nothing.
    SignalFactory::Create<ApplicationPauseSignal>().Dispatch(false);
    EXPECT_TRUE(RunLua(env, "assert(table.concat(pauses, ',') == 'true')"));
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

// A fixed result makes it easy to see from Lua whether a method was reached through the metatable
// built by hand.
int Answer(lua_State* L) {
    lua_pushinteger(L, 42);
    return 1;
}

// A binding's own value type may share its class's instance metatable name.
TEST_F(LuaBridgeTest, ClassBuilderLeavesAnotherBindingsMetatableAlone) {
    lua_State* L = env.L();
    // Builds the metatable as a binding with its own value type would: the inner table holds Get,
    // and storing it as `__index` takes it off the stack. One pop then removes the metatable,
    // which stays registered under its name.
    luaL_newmetatable(L, "dh.Thing");
    lua_newtable(L);
    lua_pushcfunction(L, Answer);
    lua_setfield(L, -2, "Get");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    // The lambda captures nothing and so converts to a plain C function. It creates a one-byte
    // userdata with no user values, since just its metatable matters.
    auto make = [](lua_State* s) {
        lua_newuserdatauv(s, 1, 0);
        luaL_setmetatable(s, "dh.Thing");
        return 1;
    };
    // The class "Thing" is built after "dh.Thing" exists. Adding a static function must leave that
    // metatable as it is, so Get still answers 42, and nothing may be logged.
    lua::ClassBuilder(L, "Thing").Function("Make", make, "fun(): any");
    EXPECT_TRUE(RunLua(env, "assert(Thing.Make():Get() == 42)"));
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());

    // Instance members cannot be bound then: said once, and the values keep working.
    lua::ClassBuilder(L, "Thing")
        .Function("Make", make, "fun(): any")
        .Method("Other", Answer, "fun(): integer");
    // `Other` reads as nil because it was not added to the foreign metatable, while Make and Get
    // go on working.
    EXPECT_TRUE(RunLua(env, "assert(Thing.Make():Get() == 42 and Thing.Make().Other == nil)"));
    // One error for the whole class, so the clash is reported without a message per lookup.
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "ClassBuilder: the instance members of Thing"), 1u);
}

}  // namespace
}  // namespace dh::test
