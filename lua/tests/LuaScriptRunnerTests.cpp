// `deckhand lua`: the main chunk as a coroutine, its exit codes and error output.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/testsupport/EngineFixture.h"
#include "lua/run/LuaScriptRunner.h"

namespace dh::test {
namespace {

// Runs small Lua scripts through the script runner and checks the exit code it returns and the
// text it writes to a stream. Each script is a real file in a temporary folder, which also lets a
// script require a module lying beside it. The demo script is run from the source tree instead.
class LuaScriptRunnerTest : public ::testing::Test {
  protected:
    // The frame limit keeps a script that never finishes from hanging the test. Output gathers in
    // err, so several runs within one test append to the same text.
    int Run(const std::string& source, std::vector<std::string> args = {}, int64_t frames = 600) {
        const auto file = folder.Path() / "script.lua";
        std::ofstream(file) << source;
        lua::ScriptRunOptions options;
        options.file = file.string();
        options.args = std::move(args);
        options.fast = true;
        options.maxFrames = frames;
        return lua::RunLuaScript(options, err);
    }
    TempFolder folder;
    std::ostringstream err;
};

TEST_F(LuaScriptRunnerTest, DemoBridgeSmokeScriptPasses) {
    lua::ScriptRunOptions options;
    options.file = (SourceDir() / "demo/lua/tests/bridge_smoke.lua").string();
    options.fast = true;
    options.maxFrames = 600;
    EXPECT_EQ(lua::RunLuaScript(options, err), 0) << err.str();
}

TEST_F(LuaScriptRunnerTest, ExitCodes) {
    struct Case {
        const char* source;
        int code;
    };
    // The code is 0 when the chunk returns, the given number after Application.Quit, 2 when the
    // frame limit is reached, and 1 for a script error. Yielding a plain table counts as an error,
    // as does source that doesn't compile. In the second case the later error() must not run, or
    // the code wouldn't be 7.
    const Case cases[] = {
        {"return", 0},
        {"coroutine.yield(0.5) Application.Quit(7) coroutine.yield() error('not reached')", 7},
        {"while true do coroutine.yield() end", 2},
        {"coroutine.yield({})", 1},
        {"x = = 1", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.source, {}, 100), c.code) << c.source << err.str();
}

// The error is raised after a yield, so the traceback has to survive the chunk being resumed. f is
// defined on the script's fourth line, which gives script.lua:4.
TEST_F(LuaScriptRunnerTest, ArgumentsReachTheChunkAndErrorsPrintATraceback) {
    EXPECT_EQ(Run("local a, b = ...\nassert(a == 'x' and b == 'y' and arg[2] == 'y')\n"
                  "coroutine.yield()\nlocal function f() error('boom') end\nf()",
                  {"x", "y"}),
              1);
    const std::string out = err.str();
    EXPECT_NE(out.find("script.lua:4: boom\nstack traceback:"), std::string::npos) << out;
    EXPECT_NE(out.find("in local 'f'"), std::string::npos) << out;
}

TEST_F(LuaScriptRunnerTest, SiblingModulesAreFoundByRequire) {
    std::ofstream(folder.Path() / "helper.lua") << "return { answer = 42 }";
    EXPECT_EQ(Run("assert(require('helper').answer == 42)"), 0) << err.str();
}

}  // namespace
}  // namespace dh::test
