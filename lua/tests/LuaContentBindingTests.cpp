// The version manifest and the content update as scripts see them, run against the packed
// content set served on loopback: a script downloads the manifest and reads its values, brings
// the content system up and reads and replaces the built-in bundle list.
#include <gtest/gtest.h>

#include "content/UpdateManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

class LuaContentBindingTest : public ContentFixture {
  protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // The base SetUp runs first, since `peer` is used just below to give scripts the loopback
        // address as BASE_URL.
        lua::OpenBindings(env.L());
        lua::Push(env.L(), peer->BaseUrl());
        lua_setglobal(env.L(), "BASE_URL");
    }

    // Runs `body` as a Lua coroutine until it sets the global `finished`.
    ::testing::AssertionResult RunCoroutine(const std::string& body) {
        // The flag is set by the last statement of the wrapped function, so a body that raises or
        // never resumes leaves it nil. The line breaks around `body` keep a trailing Lua comment
        // in it from swallowing the code that follows.
        auto started =
            RunLua(env, "Coroutine.Start(function()\n" + body + "\nfinished = true end)");
        if (!started) return started;
        // Each poll reads the global and pops it again, so the Lua stack stays level however many
        // frames the wait takes.
        StepUntil([&] {
            lua_getglobal(env.L(), "finished");
            const bool done = lua_toboolean(env.L(), -1);
            lua_pop(env.L(), 1);
            return done;
        });
        // The end of the wait is not taken as proof of success: the flag is asserted once more,
        // and a failure carries the logged errors, because the assertion alone would not say what
        // went wrong in the coroutine.
        if (auto check = RunLua(env, "assert(finished)"); !check) {
            for (const auto& e : log.Messages(engine::LogLevel::Error)) check << "\n" << e;
            return check;
        }
        return ::testing::AssertionSuccess();
    }

    lua::LuaEnv env;
};

TEST_F(LuaContentBindingTest, AScriptDownloadsTheManifestAndReadsItsValues) {
    // The manifest leaves out isApp, yet the script below expects it to be true, so a key missing
    // from the file must not turn the value false.
    WriteBytes(ServerFile("Android/VersionInfo.json"),
               R"({"luaBundleName": "lua", "isTovask": false,
        "appIdPellin": "P-9", "WXAppIDPellin": "wx-p", "UrlPellin": "https://pellin.test/",
        "appNamePellin": "Pel", "appIdTovask": "T-1", "isTest": true, "isSDKLogin": false,
        "version": "2.0.1", "ABCDN": "https://cdn.test/"})");
    // Set before the script runs, because GetTimeStamp must return this clock as a string of whole
    // seconds, "1700000000".
    Engine().SetWallClockBase(1700000000);
    // `before` is read ahead of Init and must still hold the empty bundle name afterwards, so
    // vInfo hands out a snapshot and a script has to read it again to see new values. With
    // isTovask false the getters pick the Pellin fields: GetAppID gives "P-9", not "T-1". The
    // final `true` in the find call turns off patterns, so the dots in the version match
    // literally.
    ASSERT_TRUE(RunCoroutine(R"(
        local vm = VersionManager.Instance
        assert(vm.vInfo.luaBundleName == "" and vm.vInfo.isTovask, "built-in defaults first")
        local before = vm.vInfo
        coroutine.yield(vm:Init())

        local expected = {luaBundleName = "lua", isTovask = false, appIdPellin = "P-9",
            WXAppIDPellin = "wx-p", UrlPellin = "https://pellin.test/", appNamePellin = "Pel",
            appIdTovask = "T-1", isTest = true, isSDKLogin = false, isApp = true,
            version = "2.0.1", ABCDN = "https://cdn.test/"}
        local info = vm.vInfo
        for key, value in pairs(expected) do
            assert(info[key] == value, key .. " = " .. tostring(info[key]))
        end
        assert(before.luaBundleName == "", "a record read earlier keeps its values")
        assert(vm:GetAppID() == "P-9" and vm:GetWXAppID() == "wx-p")
        assert(vm:GetUrl() == "https://pellin.test/" and VersionManager.GetAppName() == "Pel")
        assert(vm.versionData:find('"version": "2.0.1"', 1, true))
        assert(vm.versionFile == "Android/VersionInfo.json" and vm.appCDN == BASE_URL)
        assert(VersionManager.GetTimeStamp() == "1700000000")
        assert(vm.bDone == nil and vm.GetVerInfoData == nil)
    )"));
    // The download must have changed the C++ singleton itself, not just a copy held by the script.
    EXPECT_EQ(VersionManager::Instance().vInfo.version, "2.0.1");
}

// Bad uses raise Lua errors the script can catch; the process carries on.
TEST_F(LuaContentBindingTest, MissingMembersAndReadOnlyFieldsAreLuaErrors) {
    // The list is first set to keep.bundle so that the last assertion can show the refused
    // assignments, {1} and "a", left it whole. The expected texts are Lua patterns, hence the
    // escaped hyphen and brackets. The IsLocalContains case uses a dot instead of a colon, so the
    // string lands where the manager should be. The version must still be the built-in 1.0.9 after
    // the refused write.
    EXPECT_TRUE(RunLua(env, R"(
        UpdateManager.Instance.buildInBundleData = {BuildInBundleNames = {"keep.bundle"}}
        local cases = {
            {function() VersionManager.Instance:NoSuchMethod() end, "NoSuchMethod"},
            {function() VersionManager.Instance.vInfo:GetAppID() end, "GetAppID"},
            {function() VersionManager.Instance.vInfo.version = "9" end, "read%-only"},
            {function() VersionManager.vInfo = {} end, "read%-only"},
            {function() UpdateManager.Instance:NoSuchMethod() end, "NoSuchMethod"},
            {function() UpdateManager.Instance.buildInBundleData = {BuildInBundleNames = {1}} end,
             "BuildInBundleNames%[1%]: string expected"},
            {function() UpdateManager.Instance.buildInBundleData = {BuildInBundleNames = "a"} end,
             "list of strings expected"},
            {function() UpdateManager.Instance.IsLocalContains("x/a.bundle") end, "live UpdateManager expected"},
        }
        for i, case in ipairs(cases) do
            local ok, err = pcall(case[1])
            assert(not ok and tostring(err):find(case[2]), i .. ": " .. tostring(err))
        end
        assert(VersionManager.Instance.vInfo.version == "1.0.9")
        assert(UpdateManager.Instance:IsLocalContains("x/keep.bundle"), "a refused list changes nothing")
    )"));
}

TEST_F(LuaContentBindingTest, AScriptRunsTheUpdateAndEditsTheBuiltInList) {
    // A bundle name counts as contained after a prefix, as in "x/def.bundle", but not when the url
    // is just a slash and the name, as in "/launch.bundle". Assigning the list replaces it, so
    // launch.bundle is no longer found, and LoadBundleDatas then discards the assigned names and
    // brings launch.bundle back.
    ASSERT_TRUE(RunCoroutine(R"(
        coroutine.yield(VersionManager.Instance:Init())
        local um = UpdateManager.Instance
        coroutine.yield(um:InitializeAsync())
        local names = um.buildInBundleData.BuildInBundleNames
        assert(#names == 1 and names[1] == "launch.bundle", tostring(names[1]))
        assert(um:IsLocalContains(BASE_URL .. "launch.bundle"))
        assert(not um:IsLocalContains("/launch.bundle"))

        um.buildInBundleData = {BuildInBundleNames = {"abc.bundle", "def.bundle"}}
        assert(um:IsLocalContains("x/def.bundle") and not um:IsLocalContains("x/launch.bundle"))
        coroutine.yield(um:LoadBundleDatas())
        assert(um.buildInBundleData.BuildInBundleNames[1] == "launch.bundle")
        assert(UpdateManager.GetTimeStamp() == VersionManager.GetTimeStamp())
    )"));
    // The comparison covers the whole list, so neither abc.bundle nor def.bundle may be left over
    // in the manager after the reload.
    EXPECT_EQ(UpdateManager::Instance()->buildInBundleData.BuildInBundleNames,
              std::vector<std::string>{"launch.bundle"});
}

TEST_F(LuaContentBindingTest, StubsDescribeTheManagersAndTheirRecords) {
    const std::string stubs = lua::StubRegistry::Instance().WriteAnnotations();
    // Most of these lines end in a newline so that the type must match to its end: "VersionInfo"
    // followed by more text would not pass. Methods are described as function fields with an
    // explicit self parameter.
    for (const char* line :
         {"---@field vInfo VersionInfo\n", "---@field GetAppID fun(self: VersionManager): string\n",
          "---@field ABCDN string\n", "---@field isTovask boolean\n", "VersionManager = {}\n",
          "---@field buildInBundleData BuildInBundleData\n",
          "---@field BuildInBundleNames string[]\n",
          "---@field IsLocalContains fun(self: UpdateManager, url: string): boolean\n",
          "UpdateManager = {}\n"})
        EXPECT_NE(stubs.find(line), std::string::npos) << line;
    // The two records are types that scripts receive as values, so the stubs must not declare a
    // global table for them as they do for the managers.
    for (const char* record : {"VersionInfo = {}", "BuildInBundleData = {}"})
        EXPECT_EQ(stubs.find(record), std::string::npos) << record;
}

}  // namespace
}  // namespace dh::test
