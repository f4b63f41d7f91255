// The Lua host with the whole script environment: scripts reach the host, its state and the
// demo's entry modules.
#include <gtest/gtest.h>

#include "boot/tests/LuaManagerPVPFixture.h"
#include "content/VersionManager.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

class LuaManagerPVPBindingTest : public LuaManagerPVPTest {
  protected:
    // The setup is handed over as a function for the fixture to apply, since the environment
    // belongs to the host and a restart replaces it.
    LuaManagerPVPBindingTest() : LuaManagerPVPTest(&lua::SetUpScriptEnvironment) {}
};

TEST_F(LuaManagerPVPBindingTest, RestartFromAScriptClosesTheOldEnvironmentAfterTheCall) {
    Boot();
    // Kept just to compare addresses: it must not be dereferenced once the restart has closed the
    // old environment.
    lua::LuaEnv* old = Manager().GetLuaEnv();
    // The script restarts the very environment it runs in, so that environment has to live until
    // the chunk ends. `afterRestart` is written to the old globals, and Eval asks the new ones,
    // hence "nil".
    Manager().SafeDoString("LuaManagerPVP.Instance:Restart(); afterRestart = true");
    EXPECT_NE(Manager().GetLuaEnv(), old);
    EXPECT_EQ(Eval("afterRestart"), "nil");
    Step();
    Step();
    // Two steps give two updates, so the new environment counts from zero and is driven by the
    // frame loop.
    EXPECT_EQ(Eval("frames.update"), "2");
    // The only error: Restart stops a hotfix that was never started.
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("global 'HotfixMain'"), std::string::npos);
}

TEST_F(LuaManagerPVPBindingTest, ScriptsReachTheHostAndItsState) {
    Boot();
    // `answer` imitates an object with a GetInt method that falls back to the default it is
    // passed: 7 when the field exists, -1 for the empty table. The number 5 has no such method, so
    // the call must raise. The Decode check also demands that the function name prefix the message
    // once and not twice.
    Manager().SafeDoString(R"lua(
        local m = LuaManagerPVP.Instance
        assert(m.HasGameStart == true)
        assert(not m.luaUpdater:IsNull())
        assert(LuaManagerPVP.pvpVersion == -1)
        local function answer(fields)
          return { GetInt = function(_, key, default) return fields[key] or default end }
        end
        LuaManagerPVP.SetPVPVersion(answer({ pvpVersion = 7 }))
        assert(LuaManagerPVP.pvpVersion == 7)
        LuaManagerPVP.SetPVPVersion(answer({}))
        assert(LuaManagerPVP.pvpVersion == -1)
        assert(not pcall(LuaManagerPVP.SetPVPVersion, 5))
        LuaManagerPVP.pvpVersion = 3
        local bytes, path = LuaManagerPVP.CustomLoader("GameMain")
        assert(path == "GameMain.lua" and bytes:find("GameMain"))
        assert(LuaZip.Decode(LuaZip.Encode("héllo")) == "héllo")
        local ok, err = pcall(LuaZip.Decode, "not base64!")
        assert(not ok and err:find("LuaZip.Decode: invalid Base64", 1, true) and not err:find("LuaZip.Decode: LuaZip.Decode", 1, true), err)
        m:TrellCallLua("FromLua", "x")
        local pb, json = require("pb"), require("rapidjson")
        assert(pb.encode and json.encode)
    )lua");
    // The streamed element is evaluated when the check fails, and then the list holds at least one
    // message, so the index is valid.
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error)[0];
    EXPECT_EQ(LuaManagerPVP::pvpVersion, 3);
    // The version is static and outlives the host, so it goes back to -1, the value this test
    // itself expects to find at its start.
    LuaManagerPVP::pvpVersion = -1;
    EXPECT_EQ(Eval("events[2]"), "FromLua:x");
}

// The environment a script gets from the host is its own: its globals and its chunks. Another
// interpreter holding the value cannot reach into it, and sees it disposed after a restart.
TEST_F(LuaManagerPVPBindingTest, ScriptsReachTheirEnvironmentThroughGetLuaEnv) {
    Boot();
    // The chunk run through the handle shares the caller's globals, so `envValue` is visible
    // straight after it, and all of its return values are passed on. The flag comes last so that
    // it is set just when every assertion before it has passed.
    Manager().SafeDoString(R"lua(
        local env = LuaManagerPVP.Instance:GetLuaEnv()
        assert(not env.IsDisposed and env.Global == _G)
        local a, b = env:DoString("envValue = 41 return envValue + 1, 'two'")
        assert(a == 42 and b == "two" and envValue == 41)
        local ok, err = pcall(env.DoString, env, "x = = 1", "bad")
        assert(not ok and err:find("bad"), err)
        envChecked = true
    )lua");
    EXPECT_EQ(Eval("envChecked"), "true");

    // A second, separate interpreter. It keeps the handle in the global `held` so that the chunk
    // after the restart can look at it again.
    lua::LuaEnv other;
    lua::SetUpScriptEnvironment(other);
    ASSERT_TRUE(RunLua(other, R"(
        held = LuaManagerPVP.Instance:GetLuaEnv()
        local ok, err = pcall(function() return held.Global end)
        assert(not ok and err:find("another interpreter"), err)
        assert(not held.IsDisposed)
    )"));
    // This restart comes from C++ with no host script running, and the handle must read as
    // disposed at once, without a step in between.
    Manager().Restart();
    EXPECT_TRUE(RunLua(other, "assert(held.IsDisposed)"));
}

TEST_F(LuaManagerPVPBindingTest, DemoEntryModulesBootAndHearItemCountChanges) {
    const auto demo = SourceDir() / "demo/lua";
    // No game center here: the demo's login and purchase road stays off.
    VersionManager::Instance().vInfo.UrlPellin.clear();
    VersionManager::Instance().vInfo.UrlTovask.clear();
    // The scripts are read from the source tree, so the test runs the demo's real modules, and
    // they are added before Boot so that the host can find them when it starts.
    source.bundle->AddScript("Common/Main.lua", ReadText(demo / "Common/Main.lua"));
    source.bundle->AddScript("GameMain.lua", ReadText(demo / "GameMain.lua"));
    source.bundle->AddScript("CardBot.lua", ReadText(demo / "CardBot.lua"));
    source.bundle->AddScript("NoticeTipDemo.lua", ReadText(demo / "NoticeTipDemo.lua"));
    Boot();
    Step();
    // The scene is loaded without another step, so the demo has seen one level and still just one
    // frame.
    Engine().LoadSceneNow("Town");
    // The argument joins an item id and its count: "1|250" must end up as 250 under key 1.
    Manager().TrellCallLua("OriginModeItemCountChange", "1|250");
    // A message the demo does not know has to pass quietly; the empty error log at the end
    // confirms it.
    Manager().TrellCallLua("UnknownMessage", "x");
    EXPECT_EQ(Eval("GameMain.started"), "true");
    EXPECT_EQ(Eval("Common.frames"), "1");
    EXPECT_EQ(Eval("GameMain.levels"), "1");
    EXPECT_EQ(Eval("GameMain.items[1]"), "250");
    Engine().Quit(0);
    // The quit is followed by one more step before the scripts are asked whether they heard of it.
    Step();
    EXPECT_EQ(Eval("GameMain.quitting"), "true");
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

}  // namespace
}  // namespace dh::test
