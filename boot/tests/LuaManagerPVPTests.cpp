// The Lua host against an in-memory Lua bundle of encrypted script assets.
#include <gtest/gtest.h>

#include "boot/tests/LuaManagerPVPFixture.h"
#include "core/GameUtility.h"
#include "core/Settings.h"

namespace dh::test {
namespace {

using engine::LogLevel;

TEST_F(LuaManagerPVPTest, LoadResRepairsAMissingKeyUntilTheBundleLoads) {
    // Requests one and two fail and take the counter from 2 to 0, each followed by one manifest
    // reload and one cache fix; request three delivers the bundle. That makes three keys and two
    // repairs.
    source.missingKeyRounds = 2;
    LoadBundle();
    EXPECT_EQ(LuaManagerPVP::luaAB, source.bundle);
    EXPECT_EQ(source.requestedKeys, std::vector<std::string>(3, "luascripts"));
    EXPECT_EQ(source.manifestReloads, 2);
    EXPECT_EQ(source.cacheFixes, 2);
}

TEST_F(LuaManagerPVPTest, LoadResOtherFailureEndsWithoutBundle) {
    // Only the missing-key failure starts a repair. Any other message ends the load at once and is
    // kept as the bundle error.
    source.otherFailure = "connection lost";
    LoadBundle();
    EXPECT_EQ(LuaManagerPVP::luaAB, nullptr);
    EXPECT_EQ(source.manifestReloads, 0);
    EXPECT_EQ(Manager().LuaBundleError(), "connection lost");
    // OnInit without a bundle logs twice: once for the script that could not be loaded and once
    // for the Lua exception that follows.
    Manager().OnInit();
    EXPECT_EQ(log.CountPrefix(LogLevel::Error,
                              "Load lua script failed : Assets/RoreZOR/AssetsPackage/Lua/Common/"
                              "Main.lua.bytes, You should preload lua assetbundle first!!!"),
              1u);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "brane exception : "), 1u);
}

TEST_F(LuaManagerPVPTest, LoadResGivesUpAfterTheSetRepairRounds) {
    Settings::Instance().Set("luaRepairRounds", 2);
    // More failures than the two allowed rounds, so the source would still fail when the host
    // stops asking.
    source.missingKeyRounds = 5;
    LoadBundle();
    // Settings is one shared instance, so the value is taken out again before the checks and
    // doesn't reach later tests.
    Settings::Instance().Set("luaRepairRounds", nullptr);
    EXPECT_EQ(LuaManagerPVP::luaAB, nullptr);
    EXPECT_EQ(source.requestedKeys.size(), 3u);  // the first load and two repaired ones
    EXPECT_EQ(source.manifestReloads, 2);
    EXPECT_NE(Manager().LuaBundleError().find("No Location found for Key"), std::string::npos);
}

TEST_F(LuaManagerPVPTest, LuaBundleErrorIsEmptyOnceTheBundleLoaded) {
    // The error text is already set before the first load, so an empty text means loaded, not
    // merely untried.
    EXPECT_FALSE(Manager().LuaBundleError().empty());
    LoadBundle();
    EXPECT_TRUE(Manager().LuaBundleError().empty());
}

TEST_F(LuaManagerPVPTest, LoadAllAssetsAsyncWaitsForTheWholeBundle) {
    LoadBundle();
    auto handle = Manager().StartCoroutine(Manager().LoadAllAssetsAsync());
    EXPECT_TRUE(handle.IsRunning());
    // The bundle's operation finishes one frame after it is requested; the second frame leaves
    // room for the waiting coroutine to resume and end.
    StepFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(source.bundle->loadAllCalls, 1);
}

TEST_F(LuaManagerPVPTest, DottedModuleMapsToAssetPathAndChunkName) {
    source.bundle->AddScript("a/b/c.lua", "local x = 1\nerror('inside abc')");
    LoadBundle();
    // The dots become slashes and ".lua" is added: a.b.c gives the chunk name a/b/c.lua, and the
    // asset path adds the folder in front and ".bytes" behind. The error call is on the script's
    // second line, hence ":2:" in the message.
    Manager().SafeDoString("require('a.b.c')");
    EXPECT_EQ(source.bundle->loaded.back(), "Assets/RoreZOR/AssetsPackage/Lua/a/b/c.lua.bytes");
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // stack trace open.
    EXPECT_EQ(errors[0].rfind("brane exception : a/b/c.lua:2: inside abc\n stack traceback:", 0),
              0u)
        << errors[0];

    std::string path = "x.y";
    // The loader rewrites its argument to the chunk name even when it finds no asset, so the
    // caller's string changes on failure too.
    EXPECT_FALSE(LuaManagerPVP::CustomLoader(path));
    EXPECT_EQ(path, "x/y.lua");
}

TEST_F(LuaManagerPVPTest, ScriptAssetIsReleasedOneSecondAfterDecryption) {
    LoadBundle();
    std::string path = "GameMain";
    ASSERT_EQ(LuaManagerPVP::CustomLoader(path), std::optional<std::string>(kGameMain));
    EXPECT_EQ(path, "GameMain.lua");
    // 0.9 seconds pass without a release; the next 0.2 bring the total to 1.1, past the one-second
    // delay.
    StepSeconds(0.9, 0.1);
    EXPECT_TRUE(source.bundle->released.empty());
    StepSeconds(0.2, 0.1);
    EXPECT_EQ(source.bundle->released,
              std::vector<std::string>{"Assets/RoreZOR/AssetsPackage/Lua/GameMain.lua.bytes"});
}

TEST_F(LuaManagerPVPTest, WrongKeyIsReportedAsMissingWithTheAssetNamed) {
    LoadBundle();
    // The fixture encrypted the scripts with its own key, so changing the key now makes decryption
    // fail although the asset is found. The fixture's destructor restores the saved key.
    GameUtility::PassWord = "another-key-0000";
    Manager().SafeDoString("require('GameMain')");
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "GameUtility.DecodeAES failed"), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Load lua script failed : Assets/RoreZOR/AssetsPackage/Lua/"
                             "GameMain.lua.bytes, You should preload lua assetbundle first!!!"));
    const auto errors = log.Messages(LogLevel::Error);
    // One error comes from the loader and one from the failed require. ASSERT stops the test here,
    // before errors[1] could be read out of range.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("module 'GameMain' not found"), std::string::npos) << errors[1];
    EXPECT_TRUE(source.bundle->released.empty());
}

TEST_F(LuaManagerPVPTest, SyntaxErrorLogsOneErrorPairAndReturns) {
    Manager().SafeDoString("x = = 1");
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0].rfind("brane exception : [string \"chunk\"]:1: unexpected symbol near '='\n "
                        "stack traceback:",
                        0),
        0u)
        << errors[0];
    // A chunk that fails to compile must leave the environment usable for the next one.
    Manager().SafeDoString("ok = 1");
    EXPECT_EQ(Eval("ok"), "1");
}

TEST_F(LuaManagerPVPTest, StartGameRunsGameMainAndOpensTheMessageChannel) {
    LoadBundle();
    Manager().OnInit();
    Manager().TrellCallLua("Early", "1");  // before StartGame: nothing
    Engine().LoadSceneNow("Level");        // not forwarded before StartGame
    EXPECT_FALSE(Manager().HasGameStart());
    Manager().StartGame();
    EXPECT_TRUE(Manager().HasGameStart());
    Manager().TrellCallLua("OriginModeItemCountChange", "1|5");
    Engine().LoadSceneNow("Level2");
    // The whole event list is compared, so a forwarded early message or first scene would show up
    // as an extra entry.
    EXPECT_EQ(Eval("table.concat(events, ',')"), "start,OriginModeItemCountChange:1|5,level");
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

TEST_F(LuaManagerPVPTest, TrellCallLuaWithoutTheGlobalDoesNothing) {
    // AddScript overwrites the fixture's script of the same path. It must run before Boot, which
    // loads the script.
    source.bundle->AddScript("GameMain.lua",
                             "GameMain = { Start = function() started = true end }");
    Boot();
    EXPECT_EQ(Eval("started"), "true");
    Manager().TrellCallLua("Anything", "x");
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

TEST_F(LuaManagerPVPTest, FrameForwardingCallsTheThreeGlobals) {
    Boot();
    Engine().SetFixedDeltaTime(0.02f);
    // A step of 0.05 holds two and a half fixed steps of 0.02, so the test asks only that
    // FixedUpdate ran, not how often.
    Step(0.05);
    EXPECT_EQ(Eval("frames.update"), "1");
    EXPECT_EQ(Eval("frames.late"), "1");
    EXPECT_NE(Eval("frames.fixed"), "0");
    // Two decimals hide the float rounding of 0.02f, which is not exactly 0.02 in Lua's doubles.
    EXPECT_EQ(Eval("string.format('%.2f %.2f %.2f', lastDt, lastUdt, lastFdt)"), "0.05 0.05 0.02");
}

TEST_F(LuaManagerPVPTest, UpdateErrorDoesNotStopLateOrFixedUpdate) {
    source.bundle->AddScript("Common/Main.lua", std::string(kCommonMain) +
                                                    "function Update() error('update broke') end");
    Boot();
    Engine().SetFixedDeltaTime(0.02f);
    Step(0.02);
    Step(0.02);
    EXPECT_EQ(Eval("frames.late"), "2");
    EXPECT_EQ(Eval("frames.fixed"), "2");
    const auto errors = log.Messages(LogLevel::Error);
    // One error for each of the two steps: a failing Update is called again on the next frame.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(
        errors[0].rfind("luaUpdate err : Common/Main.lua:6: update broke\nstack traceback:", 0), 0u)
        << errors[0];
}

TEST_F(LuaManagerPVPTest, LateAndFixedErrorsHaveTheirOwnTexts) {
    // This script replaces the whole entry module, so there is no Update and no frames table; each
    // function sits on its own line to give each message its own line number.
    source.bundle->AddScript("Common/Main.lua",
                             "function LateUpdate() error('l') end\n"
                             "function FixedUpdate() error('f') end");
    Boot();
    Engine().SetFixedDeltaTime(0.02f);
    Step(0.02);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "luaLateUpdate err : Common/Main.lua:1: l\n"), 1u);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "luaFixedUpdate err : Common/Main.lua:2: f\n"), 1u);
}

TEST_F(LuaManagerPVPTest, RestartDoesNotForwardUntilStartGameRunsAgain) {
    Boot();
    // Restart builds a new environment and loads Common.Main into it, but GameMain stays out until
    // StartGame. The scene load and the message below must therefore leave no trace.
    Manager().Restart();
    EXPECT_FALSE(Manager().HasGameStart());
    ASSERT_NE(Manager().GetLuaEnv(), nullptr);
    EXPECT_EQ(Eval("events"), "nil");  // a fresh environment
    Engine().LoadSceneNow("AfterRestart");
    Manager().TrellCallLua("Ignored", "");
    Step();
    EXPECT_EQ(Eval("frames.update"), "1");  // Common.Main loaded and frames re-bound
    EXPECT_EQ(Eval("events"), "nil");
    Manager().StartGame();
    Engine().LoadSceneNow("Again");
    // Only the scene loaded after StartGame is listed; "AfterRestart" is not kept and delivered
    // late.
    EXPECT_EQ(Eval("table.concat(events, ',')"), "start,level");
}

TEST_F(LuaManagerPVPTest, QuitIsForwardedOnceTheGameStarted) {
    Boot();
    Engine().Quit(0);
    Step();
    // Eval still works here, so quitting leaves the environment alive.
    EXPECT_EQ(Eval("table.concat(events, ',')"), "start,quit");
}

TEST_F(LuaManagerPVPTest, StartHotfixTrueStopsForgetsAndReloadsTheHotfix) {
    // The two counters are globals kept with "or", so they survive a reload of the module. The
    // functions read hotfixLoads when called: Stop runs before the reload and writes "stop1",
    // Start runs after it and writes "start2".
    source.bundle->AddScript("Brane/HotfixMain.lua", R"lua(
        hotfixLoads = (hotfixLoads or 0) + 1
        hotfixLog = hotfixLog or {}
        HotfixMain = {
          Start = function() hotfixLog[#hotfixLog + 1] = "start" .. hotfixLoads end,
          Stop = function() hotfixLog[#hotfixLog + 1] = "stop" .. hotfixLoads end,
        })lua");
    LoadBundle();
    Manager().StartHotfix(false);
    Manager().StartHotfix(false);  // already loaded: only started again
    EXPECT_EQ(Eval("hotfixLoads"), "1");
    Manager().StartHotfix(true);
    EXPECT_EQ(Eval("hotfixLoads"), "2");
    EXPECT_EQ(Eval("table.concat(hotfixLog, ',')"), "start1,start1,stop1,start2");
}

TEST_F(LuaManagerPVPTest, DisposeClearsEverythingAndLaterCallsDoNothing) {
    Boot();
    Manager().Dispose();
    EXPECT_EQ(Manager().GetLuaEnv(), nullptr);
    // The updater outlives Dispose, but its callback is cleared, so later frames no longer call
    // into the closed environment.
    ASSERT_NE(Manager().GetLuaUpdater(), nullptr);
    EXPECT_FALSE(Manager().GetLuaUpdater()->luaUpdate);
    EXPECT_FALSE(Manager()._trellCallLua);
    Manager().SafeDoString("x = 1");
    Manager().TrellCallLua("m", "a");
    Manager().StartGame();
    Manager().OnInit();
    Engine().LoadSceneNow("Later");
    Step();
    // The message part is evaluated only when the check fails, so the index is never applied to an
    // empty list.
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error)[0];
}

}  // namespace
}  // namespace dh::test
