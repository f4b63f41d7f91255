// The core helpers as scripts see them: file operations that raise on failure, the two file
// listings, shop item names, key state, sprites of textures, and the date conversion that
// refuses dates that do not exist.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameUtility.h"
#include "core/TimeMgr.h"
#include "engine/content/ContentAssets.h"
#include "engine/platform/Device.h"
#include "engine/platform/Keyboard.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/LuaStack.h"
#include "lua/bind/Bindings.h"
#include "lua/bind/content/ContentBindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

class LuaCoreBindingTest : public EngineFixture {
  protected:
    LuaCoreBindingTest() {
        lua::SetUpScriptEnvironment(env);
        // ROOT has no trailing slash, so scripts add one themselves when they build a path below
        // it.
        lua::Push(env.L(), folder.Path().string());
        lua_setglobal(env.L(), "ROOT");
    }

    // Parent folders are created first so that nested names such as "a/b/2.meta" can be written. A
    // failed ASSERT_TRUE leaves just this helper: the calling test is marked failed but runs on.
    void Touch(const fs::path& relative) {
        fs::create_directories((folder.Path() / relative).parent_path());
        ASSERT_TRUE(GameUtility::SafeWriteAllBytes((folder.Path() / relative).string(), "x"));
    }

    lua::LuaEnv env;
    TempFolder folder;
};

TEST_F(LuaCoreBindingTest, ScriptsListFilesByExtensionOrPattern) {
    // The upper-case "3.PNG" is there to show that the extension filter ignores case.
    for (const char* file : {"a/1.png", "a/b/2.meta", "a/b/3.PNG", "c.txt"}) Touch(file);
    // This chunk supplies the deepEqual function that the next script calls, so it has to run
    // first in the same environment.
    ASSERT_TRUE(RunLua(env, kDeepEqual));
    // With a list, the third argument chooses the sense: true drops the listed extensions, false
    // keeps them, and a nil list keeps every file. With a string, the second argument is a
    // wildcard. `names` cuts ROOT and the slash, so with a ROOT of 6 characters the relative path
    // starts at character 8. Results are compared by position, so the order of the listing matters
    // too. An empty folder name gives nil, while a folder that does not exist raises.
    EXPECT_TRUE(RunLua(env, R"(
        local function names(list)
          local out = {}
          for i, path in ipairs(list) do out[i] = path:sub(#ROOT + 2) end
          return out
        end
        local cases = {
          {{ROOT, {".meta"}, true}, {"a/1.png", "a/b/3.PNG", "c.txt"}},
          {{ROOT, {".png"}, false}, {"a/1.png", "a/b/3.PNG"}},
          {{ROOT, nil, false}, {"a/1.png", "a/b/2.meta", "a/b/3.PNG", "c.txt"}},
          {{ROOT, "*.meta"}, {"a/b/2.meta"}},
          {{ROOT .. "/a", "?.png"}, {"a/1.png"}},
        }
        for i, case in ipairs(cases) do
          local args = case[1]
          local ok, where = deepEqual(names(GameUtility.GetSpecifyFilesInFolder(
              args[1], args[2], args[3])), case[2])
          if not ok then error("case " .. i .. where) end
        end
        assert(GameUtility.GetSpecifyFilesInFolder("", {".png"}, false) == nil)
        assert(GameUtility.GetSpecifyFilesInFolder("", "*") == nil)
        local ok, err = pcall(GameUtility.GetSpecifyFilesInFolder, ROOT .. "/none", "*")
        assert(not ok and err:find("GetSpecifyFilesInFolder"), err)
        ok, err = pcall(GameUtility.GetSpecifyFilesInFolder, ROOT, {1}, false)
        assert(not ok and err:find("extensions%[1%]"), err)
    )"));
}

TEST_F(LuaCoreBindingTest, DirectoryOperationsRaiseWhenTheyFail) {
    // The nested file makes the tree non-empty, so DeleteDirectory must remove the contents as
    // well.
    Touch("tree/a/b/file.bin");
    // A plain file that a later path uses as a folder, which makes creating the directory fail.
    Touch("plain.txt");
    // An empty path is accepted and does nothing. The second DeleteDirectory must raise because
    // the first one has already removed the tree.
    EXPECT_TRUE(RunLua(env, R"(
        GameUtility.CheckFileAndCreateDirWhenNeeded(ROOT .. "/made/deep/file.txt")
        GameUtility.CheckFileAndCreateDirWhenNeeded("")
        local ok, err = pcall(GameUtility.CheckFileAndCreateDirWhenNeeded,
                              ROOT .. "/plain.txt/sub/file.txt")
        assert(not ok and err:find("CheckFileAndCreateDirWhenNeeded"), err)

        GameUtility.DeleteDirectory(ROOT .. "/tree")
        ok, err = pcall(GameUtility.DeleteDirectory, ROOT .. "/tree")
        assert(not ok and err:find("DeleteDirectory"), err)
    )"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "made/deep"));
    EXPECT_FALSE(fs::exists(folder.Path() / "tree"));
}

TEST_F(LuaCoreBindingTest, ShopItemNamesKeysAndTheRestartInTheEditor) {
    // Set before the script so that RestartAndroid takes its editor path and does nothing.
    engine::Device::SetIsEditor(true);
    engine::Keyboard::PressDown(27);
    // EXPECT rather than ASSERT matters here: a failing script must not skip the line that
    // switches the editor flag off again.
    EXPECT_TRUE(RunLua(env, R"(
        assert(GameUtility.GetPurchaseShopItemText(1001) == "一捧糖果")
        assert(GameUtility.GetPurchaseShopItemText(1008) == "几粒糖果")
        assert(GameUtility.GetPurchaseShopItemText(42) == "")
        assert(GameUtility.IsPressDownKeyCode(27) and not GameUtility.IsPressDownKeyCode(32))
        GameUtility.RestartAndroid()  -- nothing in the editor
    )"));
    engine::Device::SetIsEditor(false);
    // A key press lasts for the current frame, so one step is enough for key 27 to read as not
    // pressed.
    Step();
    EXPECT_TRUE(RunLua(env, "assert(not GameUtility.IsPressDownKeyCode(27))"));
}

TEST_F(LuaCoreBindingTest, Texture2SpriteWrapsTexturesAndKeepsSprites) {
    auto texture = std::make_shared<engine::TextureAsset>("icon", engine::Texture2D(4, 2));
    lua::PushAsset(env.L(), texture);
    lua_setglobal(env.L(), "texture");
    // The sprite is built on the same texture, yet passing it to Texture2Sprite must return the
    // sprite itself rather than a new wrapper.
    lua::PushAsset(env.L(), std::make_shared<engine::SpriteAsset>("badge", texture));
    lua_setglobal(env.L(), "sprite");
    lua::PushAsset(env.L(), std::make_shared<engine::TextAsset>("note", "text"));
    lua_setglobal(env.L(), "text");
    // A made sprite takes the name of its texture. nil is checked apart from the loop because
    // ipairs stops at the first nil, while `false` is still visited.
    EXPECT_TRUE(RunLua(env, R"(
        local made = GameUtility.Texture2Sprite(texture)
        assert(made.type == "Sprite" and made.name == "icon", made.type)
        assert(GameUtility.Texture2Sprite(sprite) == sprite)
        for _, other in ipairs({text, "icon", 5, {}, false}) do
          assert(GameUtility.Texture2Sprite(other) == nil, tostring(other))
        end
        assert(GameUtility.Texture2Sprite(nil) == nil)
    )"));
}

// A month or day of 0 makes no date: scripts get a Lua error, C++ callers still get 0.
TEST_F(LuaCoreBindingTest, ToSecondRaisesForADateThatDoesNotExist) {
    // The expected value comes from the C++ function, so the script is checked against it and not
    // against a fixed number of seconds.
    const int64_t valid = TimeMgr::ToSecond("2024-03-05-10-30", '-');
    lua::Push(env.L(), valid);
    lua_setglobal(env.L(), "VALID");
    // Too few parts give 0 without an error, whereas five parts that name no real date raise. The
    // error is searched as plain text because the hyphens in the dates would otherwise act as
    // pattern characters.
    EXPECT_TRUE(RunLua(env, R"(
        assert(TimeMgr.ToSecond("2024-03-05-10-30", "-") == VALID)
        assert(TimeMgr.ToSecond("2024/03/05/10/30", "/") == VALID)
        assert(TimeMgr.ToSecond("2024-03-05", "-") == 0, "fewer than five parts")
        for _, text in ipairs({"2024-0-05-10-30", "2024-03-0-10-30", "2024-13-05-10-30"}) do
          local ok, err = pcall(TimeMgr.ToSecond, text, "-")
          assert(not ok and err:find("not a valid date: " .. text, 1, true), text)
        end
    )"));
    EXPECT_EQ(TimeMgr::ToSecond("2024-0-05-10-30", '-'), 0);
}

}  // namespace
}  // namespace dh::test
