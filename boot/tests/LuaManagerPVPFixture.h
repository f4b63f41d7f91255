/*
 * Gives each gtest case a Lua host whose scripts come from memory. The constructor points the
 * host's static hooks at a new source and fills its bundle with two entry scripts; the destructor
 * clears the hooks and puts the old key back, so one case's scripts don't reach the next. A case
 * adds or replaces scripts first, then calls Boot or takes its steps one at a time, and reads the
 * outcome from Lua through Eval.
 */
#pragma once
// The Lua host against an in-memory Lua bundle of encrypted script assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boot/LuaManagerPVP.h"
#include "boot/LuaUpdater.h"
#include "boot/tests/MemoryLuaAssetSource.h"
#include "core/GameUtility.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/modules/LuaPb.h"
#include "lua/modules/LuaRapidJson.h"

namespace dh::test {

using engine::LogLevel;

inline void NativeModulesOnly(lua::LuaEnv& env) {
    env.AddBuildin("pb", luaopen_pb);
    env.AddBuildin("rapidjson", luaopen_rapidjson);
}

// Binary mode keeps line endings as they are; a file that can't be opened reads as an empty
// string.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline constexpr const char* kCommonMain = R"lua(
frames = { update = 0, late = 0, fixed = 0 }
function Update(dt, udt) frames.update = frames.update + 1; lastDt = dt; lastUdt = udt end
function LateUpdate() frames.late = frames.late + 1 end
function FixedUpdate(fdt) frames.fixed = frames.fixed + 1; lastFdt = fdt end
)lua";

inline constexpr const char* kGameMain = R"lua(
events = {}
GameMain = {}
function GameMain.Start() events[#events + 1] = "start" end
function GameMain.OnLevelWasLoaded() events[#events + 1] = "level" end
function GameMain.OnApplicationQuit() events[#events + 1] = "quit" end
function TrellCallLua(method, args) events[#events + 1] = method .. ":" .. args end
)lua";

// The host over an in-memory bundle holding the two entry modules above. Its environments get
// the native modules only; the binding tests hand in the whole script environment.
class LuaManagerPVPTest : public EngineFixture {
  protected:
    explicit LuaManagerPVPTest(LuaManagerPVP::EnvironmentSetUp setUp = NativeModulesOnly) {
        LuaManagerPVP::SetEnvironmentSetUp(std::move(setUp));
        savedKey_ = GameUtility::PassWord;
        // The key must be set before the AddScript calls below, which encrypt at once with the key
        // of that moment.
        GameUtility::PassWord = "deckhand-test-k1";
        LuaManagerPVP::luaAB = nullptr;
        LuaManagerPVP::SetAssetSource(&source);
        source.bundle->AddScript("Common/Main.lua", kCommonMain);
        source.bundle->AddScript("GameMain.lua", kGameMain);
    }
    ~LuaManagerPVPTest() override {
        // Members are destroyed after this body, so the host drops its pointer while source still
        // exists.
        LuaManagerPVP::SetAssetSource(nullptr);
        LuaManagerPVP::SetEnvironmentSetUp(nullptr);
        LuaManagerPVP::luaAB = nullptr;
        GameUtility::PassWord = savedKey_;
    }

    LuaManagerPVP& Manager() { return *LuaManagerPVP::Instance(); }

    void LoadBundle() {
        auto handle = Manager().StartCoroutine(Manager().LoadRes());
        // A failed load ends the coroutine too, so this only proves that loading finished; tests
        // check luaAB for the result.
        ASSERT_TRUE(StepUntil([&] { return !handle.IsRunning(); }));
    }

    // Reads `expr` evaluated in the host's environment as a string.
    std::string Eval(const std::string& expr) {
        // Needs a live environment, so it can't be used after Dispose. An unset global gives
        // "nil", and a Lua error comes back as text starting with "error: ".
        lua_State* L = Manager().GetLuaEnv()->L();
        if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        // Copied before the pop, because Lua may free a string once it is off the stack.
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    // The bundle comes first, since OnInit loads Common/Main.lua from it and StartGame needs
    // GameMain.lua.
    void Boot() {
        LoadBundle();
        Manager().OnInit();
        Manager().StartGame();
    }

    MemoryLuaAssetSource source;

  private:
    std::string savedKey_;
};

}  // namespace dh::test
