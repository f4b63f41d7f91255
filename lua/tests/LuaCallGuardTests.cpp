// The boundary between Lua and C++: a C++ exception leaving a bound function becomes a Lua
// error with its message, the function's C++ locals are destroyed, and the interpreter carries
// on, whichever way the function was bound.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testsupport/EngineFixture.h"
#include "lua/CallGuard.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaEnv.h"
#include "lua/ObjectHandle.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// Counts Tracked destructor runs. The fixture constructor zeroes it for each test, and the table
// loop below zeroes it again for each case, so a check sees just its own calls.
int destroyed = 0;

// A local with a heap allocation: a skipped destructor shows as a leak under ASan and in
// `destroyed`.
struct Tracked {
    // 256 characters are too long for a string's inline buffer, so the text lives on the heap. Its
    // first three characters also end the message the tests expect, "the disk is full: xxx".
    std::vector<std::string> payload{std::string(256, 'x')};
    ~Tracked() { ++destroyed; }
};

// The message is built from the local before the stack unwinds, so the text has to outlive the
// Tracked it was read from.
int ThrowsRuntimeError(lua_State*) {
    Tracked local;
    throw std::runtime_error("the disk is full: " + local.payload.front().substr(0, 3));
}

// It has no std::exception base and so no what() text, which is why the tests expect the fixed
// message "unknown C++ exception" for it.
struct NotAStdException {};

int ThrowsOther(lua_State*) {
    Tracked local;
    throw NotAStdException{};
}

// Argument errors raised before any C++ object exists stay plain Lua errors.
int Adds(lua_State* L) {
    lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
    return 1;
}

class LuaCallGuardTest : public EngineFixture {
  protected:
    LuaCallGuardTest() {
        destroyed = 0;
        lua_State* L = env.L();
        // The same throwing functions are bound by every route the case table exercises: static
        // function, static property getter, raw C function, method, and instance getter and
        // setter.
        lua::ClassBuilder(L, "Guarded")
            .Function("Throws", ThrowsRuntimeError, "fun()")
            .Function("ThrowsOther", ThrowsOther, "fun()")
            .Function("Adds", Adds, "fun(a: integer, b: integer): integer")
            .StaticProperty("failing", ThrowsRuntimeError, nullptr, "any");
        // The function is a template argument, so the guarded version is itself a plain function
        // pointer, which is what lua_pushcfunction takes.
        lua_pushcfunction(L, lua::Guarded<ThrowsRuntimeError>);
        lua_setglobal(L, "RawThrows");
        // Getter and setter throw different types on purpose: a read must give the disk message
        // and a write the unknown one, so a mix-up of the two would show.
        lua::ClassBuilder(L, "GuardedObject")
            .Method("Throws", ThrowsRuntimeError, "fun()")
            .Property("failing", ThrowsRuntimeError, ThrowsOther, "any");
        lua::PushObject(L, Engine().CreateGameObject("Guarded"), "GuardedObject");
        lua_setglobal(L, "object");
    }

    lua::LuaEnv env;
};

TEST_F(LuaCallGuardTest, AnExceptionIsACatchableLuaErrorWithItsMessage) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"Guarded.Throws()", "the disk is full: xxx"},
        {"Guarded.ThrowsOther()", "unknown C++ exception"},
        {"local v = Guarded.failing", "the disk is full: xxx"},
        {"RawThrows()", "the disk is full: xxx"},
        {"object:Throws()", "the disk is full: xxx"},
        {"local v = object.failing", "the disk is full: xxx"},
        {"object.failing = 1", "unknown C++ exception"},
    };
    for (const Case& c : cases) {
        destroyed = 0;
        // `ok` and `err` are left global so that the next chunk can inspect them. The pcall
        // absorbs the error, so this chunk itself must succeed.
        ASSERT_TRUE(RunLua(env, std::string("ok, err = pcall(function() ") + c.call + " end)"))
            << c.call;
        // The comparison is exact: a position prefix such as "chunk:1:" in front of the message
        // would fail it.
        EXPECT_TRUE(RunLua(
            env, std::string("assert(ok == false and err == '") + c.message + "', tostring(err))"))
            << c.call;
        EXPECT_EQ(destroyed, 1) << c.call;
    }
}

TEST_F(LuaCallGuardTest, TheInterpreterCarriesOnAfterwards) {
    const int top = lua_gettop(env.L());
    EXPECT_TRUE(RunLua(env, R"(
        for i = 1, 1000 do
            local ok, err = pcall(Guarded.Throws)
            assert(not ok and err == "the disk is full: xxx")
        end
        assert(Guarded.Adds(2, 3) == 5)
        local ok, err = pcall(function() return Guarded.Adds(2, "x") end)
        assert(not ok and err:find("bad argument #2 to 'Adds'"), err)
        local co = coroutine.wrap(function() coroutine.yield(pcall(Guarded.ThrowsOther)) end)
        assert(select(2, co()) == "unknown C++ exception")
    )"));
    // 1000 throws in the loop plus one ThrowsOther inside the coroutine. Adds creates no Tracked,
    // even when it rejects "x".
    EXPECT_EQ(destroyed, 1001);
    EXPECT_EQ(lua_gettop(env.L()), top);
}

TEST_F(LuaCallGuardTest, AnUncaughtExceptionEndsTheChunkWithMessageAndTraceback) {
    // There is no pcall here, so the error reaches DoString. Both calls are statements rather than
    // `return f()`, so no tail call drops the frame of `outer` that the traceback must name.
    auto error = env.DoString("local function outer() Guarded.Throws() end\nouter()", "chunk");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "the disk is full: xxx");
    EXPECT_NE(error->traceback.find("in local 'outer'"), std::string::npos) << error->traceback;
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(RunLua(env, "assert(Guarded.Adds(1, 1) == 2)"));
}

}  // namespace
}  // namespace dh::test
