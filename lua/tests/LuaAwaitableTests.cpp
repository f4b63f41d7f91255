// Lua coroutines waiting on the framework's awaitables against real content and a real HTTP
// peer on loopback: a content loader, a web request, another routine and seconds.
#include <gtest/gtest.h>

#include "content/AssetBundleManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// Combines real content with a Lua environment. A test's script runs as one coroutine through
// RunCoroutine, which steps frames until the script's last statement has been reached.
class LuaAwaitableTest : public ContentFixture {
  protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // The version data is initialized before the bundle manager, and both are run to their end
        // before a script can ask for an asset. A failure here stops the set-up.
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
        lua::OpenBindings(env.L());
        lua::Push(env.L(), peer->BaseUrl());
        lua_setglobal(env.L(), "BASE_URL");
    }

    // Runs `body` as a Lua coroutine until it sets the global `finished`.
    ::testing::AssertionResult RunCoroutine(const std::string& body) {
        // `finished` is set behind the body, so it stays unset when an assert inside the body
        // fails. Nothing resets it, so one environment serves one call of this helper.
        auto started =
            RunLua(env, "Coroutine.Start(function()\n" + body + "\nfinished = true end)");
        // This catches errors of the starting chunk, such as a body that does not compile.
        if (!started) return started;
        StepUntil([&] { return Flag("finished"); });
        // An error raised in the coroutine does not come back through RunLua; it shows as a
        // missing flag, and the logged errors added below tell what went wrong.
        if (!Flag("finished")) {
            auto failure = ::testing::AssertionFailure() << "the coroutine never finished";
            for (const auto& e : log.Messages(engine::LogLevel::Error)) failure << "\n" << e;
            return failure;
        }
        return ::testing::AssertionSuccess();
    }

    bool Flag(const char* name) {
        lua_getglobal(env.L(), name);
        const bool set = lua_toboolean(env.L(), -1);
        lua_pop(env.L(), 1);
        return set;
    }

    lua::LuaEnv env;
};

TEST_F(LuaAwaitableTest, ACoroutineYieldsALoaderAndResumesWithItsAsset) {
    // Two ways of waiting are covered: yielding the loader itself and yielding the result of
    // Await. The same asset path gives "short path" or "fixed path" depending on the remaining
    // arguments. A missing asset still completes, with a nil asset, so a script waiting for it
    // does not hang. After Dispose the script's loader reads as null, a second Dispose does
    // nothing, and reading its asset is an error.
    ASSERT_TRUE(RunCoroutine(R"(
        local manager = AssetBundleManager.Instance
        manager.IsBattle = true
        assert(AssetBundleManager.Instance.IsBattle)
        local loader = manager:LoadAssetAsync("Lua/x.bytes", "TextAsset", 0, false)
        assert(not loader.isDone)
        coroutine.yield(loader)
        assert(loader.isDone and loader.progress == 1 and loader.Sequence >= 1)
        assert(loader.asset.text == "short path" and loader.asset.type == "TextAsset")
        loader:Dispose()
        assert(loader:IsNull())
        loader:Dispose()  -- a disposed loan never reaches the loader's next loan
        local ok, err = pcall(function() return loader.asset end)
        assert(not ok and err:find("disposed"), err)

        local fixed = manager:LoadAssetAsync("Lua/x.bytes", "a.b.TextAsset", 3, true)
        coroutine.yield(fixed:Await())
        assert(fixed.asset.text == "fixed path")
        fixed:Dispose()

        local missing = manager:LoadAssetAsync("No/Such/Thing", "TextAsset")
        coroutine.yield(missing)
        assert(missing.isDone and missing.asset == nil)
        missing:Dispose()
    )"));
    // The second Dispose and the missing asset have to pass without a warning in the log.
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

// What a script loads it can release: the loader's handle goes back to the content system.
TEST_F(LuaAwaitableTest, AScriptReleasesWhatItLoadsThroughTheLoadersHandle) {
    // The handle is fetched before the release and read again from the loader afterwards: both
    // have to be invalid, so they stand for the same loan of the content. A second release and a
    // nil are accepted, while a string raises an error. The pooled loader shows the manual path:
    // SetAsset marks it as over even with nothing to give, and Recycle turns the script's
    // reference null.
    ASSERT_TRUE(RunCoroutine(R"(
        local manager = AssetBundleManager.Instance
        local loader = manager:LoadResource("Lua/x.bytes", "TextAsset")
        coroutine.yield(loader)
        local handle = loader.handle
        assert(loader:IsDone() and loader:Progress() == 1 and loader.asset.text == "short path")
        assert(handle.IsValid and handle.isDone and handle.Status == "Succeeded", handle.Status)
        manager:ReleaseResourceByHandle(handle)
        assert(not handle.IsValid and not loader.handle.IsValid)
        manager:ReleaseResourceByHandle(handle)  -- a released handle is left alone
        manager:ReleaseResourceByHandle(nil)
        assert(not pcall(manager.ReleaseResourceByHandle, manager, "handle"))
        loader:Dispose()

        local pooled = AssetBundleAsyncLoader.Get()
        assert(not pooled.isDone and pooled.asset == nil)
        pooled:SetAsset(nil, nil)
        assert(pooled.isOver and pooled:IsDone())
        AssetBundleAsyncLoader.Recycle(pooled)
        assert(pooled:IsNull())
    )"));
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

TEST_F(LuaAwaitableTest, ACoroutineYieldsAWebRequestRoutinesAndSeconds) {
    // ResponseCode above 0 shows that the peer answered at all; which status it gave does not
    // matter here. The child sets `childDone` after its own wait, so the parent's assert fails if
    // yielding a routine resumes too early. The margin of 1e-4 allows for rounding in the summed
    // frame times.
    ASSERT_TRUE(RunCoroutine(R"(
        local request = WebRequest.PostBytes(BASE_URL .. "Android/VersionInfo.json", "x")
        coroutine.yield(request:Send())
        assert(request:IsDone() and request:ResponseCode() > 0)

        local child = Coroutine.Start(function() coroutine.yield(0.2) childDone = true end)
        coroutine.yield(child)
        assert(childDone)
        local t = Time.time
        coroutine.yield(0.5)
        assert(Time.time - t >= 0.5 - 1e-4)
    )"));
}

// The loader's class holds the pool's Get and Recycle; the loans' fields join its record.
TEST_F(LuaAwaitableTest, StubsDescribeTheLoaderWithItsPoolAndItsLoans) {
    const std::string stubs = lua::StubRegistry::Instance().WriteAnnotations();
    const size_t loader = stubs.find("---@class AssetBundleAsyncLoader\n");
    ASSERT_NE(loader, std::string::npos);
    // Cuts out the text from the class line to the next blank line, so that a field of another
    // class cannot satisfy the checks below. Without a blank line the cut runs to the end of the
    // text.
    const std::string record = stubs.substr(loader, stubs.find("\n\n", loader) - loader);
    for (const char* line :
         {"---@field Get fun(): AssetBundleAsyncLoader\n", "---@field asset Asset?\n",
          "---@field handle ContentHandle?\n", "AssetBundleAsyncLoader = {}"})
        EXPECT_NE(record.find(line), std::string::npos) << line;
    EXPECT_NE(stubs.find("AssetBundleManager = {}"), std::string::npos);
}

}  // namespace
}  // namespace dh::test
