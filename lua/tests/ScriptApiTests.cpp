// The script-visible API list (lua/api/script_api.json) against the bindings: every entry
// resolves from Lua in the host's fully set-up environment, and the annotation stubs describe
// every entry. Both tests name every missing entry.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/AssetBundleLuaSource.h"
#include "boot/LuaManagerPVP.h"
#include "content/AssetBundleManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "effects/CapturePng.h"
#include "engine/camera/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "gamecenter/ProtoResponseParse.h"
#include "lua/LuaEnv.h"
#include "lua/ObjectHandle.h"
#include "lua/StubRegistry.h"
#include "lua/ValueType.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// Statics are looked up on the global class table, instance members on a sample object.
struct ApiClass {
    std::string name;
    std::vector<std::string> statics;
    std::vector<std::string> instance;
    bool received = false;  // a value scripts only receive
};

// A file that can't be read or parsed, or an entry without a name, throws and so fails the test
// instead of leaving a short list that would pass. The static and instance lists may be absent and
// then count as empty. For received, the presence of the key counts, not its value.
std::vector<ApiClass> ReadApiList() {
    std::ifstream in(SourceDir() / "lua/api/script_api.json");
    const nlohmann::json list = nlohmann::json::parse(in);
    std::vector<ApiClass> classes;
    for (const auto& c : list.at("classes")) {
        classes.push_back({c.at("name"), c.value("static", std::vector<std::string>{}),
                           c.value("instance", std::vector<std::string>{}),
                           c.contains("received")});
    }
    return classes;
}

// How the test gets an instance of a class whose instance is not Class.Instance.
const std::map<std::string, std::string> kSamples = {
    {"GameObject", "GameObject.New('ApiProbe')"},
    {"LuaEnv", "LuaManagerPVP.Instance:GetLuaEnv()"},
    {"VersionInfo", "VersionManager.Instance.vInfo"},
    {"BuildInBundleData", "UpdateManager.Instance.buildInBundleData"},
    {"AssetBundleAsyncLoader", "sampleLoader"},
    {"ContentHandle", "sampleLoader.handle"},
    {"Asset", "sampleLoader.asset"},
    {"ProtoResponseParse", "sampleAnswer"},
    {"LocalUserEvent", "LocalUser.UpdateRank"},
    {"TesselSDK", "TesselSDKEngine.Instance"},
    {"SdkEvent", "TesselSDKEngine.OnPayComplete"},
    {"WebRequest", "WebRequest.PostBytes('http://127.0.0.1:9/', '')"},
    {"NetWork", "NetWork.New()"},
    {"qvpokerinfo", "qvpokerinfo.New()"},
    {"outpokerinfos", "outpokerinfos.New()"},
    {"roundmoneyinfo", "roundmoneyinfo.New()"},
    {"UIPointerClick", "UIPointerClick.Get(GameObject.New('ApiProbe'))"},
    {"UIPointerDoubleClick", "UIPointerDoubleClick.Get(GameObject.New('ApiProbe'))"},
    {"UIPointerDownUp", "UIPointerDownUp.Get(GameObject.New('ApiProbe'))"},
    {"UIPointerLongPress", "UIPointerLongPress.Get(GameObject.New('ApiProbe'))"},
    {"MouseDownDHandler", "MouseDownDHandler.Get(GameObject.New('ApiProbe'))"},
    {"AutoAdjustText", "AutoAdjustText.Get(GameObject.New('ApiProbe'))"},
    {"UITextMeshAdapt", "UITextMeshAdapt.Get(GameObject.New('ApiProbe'))"},
    {"Dropdown", "Dropdown.Get(GameObject.New('ApiProbe'))"},
    {"LuaListScrollerCellView", "LuaListScrollerCellView.Get(GameObject.New('ApiProbe'))"},
    {"UIEventList", "UIPointerClick.Get(GameObject.New('ApiProbe')).onClick"},
    {"Texture2D", "QRCodeUtils.GenerateQRImage1('probe', 64, 64)"},
    {"CapturePng", "sampleCapture"},
    {"CaptureTextureToMeshCtrl", "CaptureTextureToMeshCtrl.Get(GameObject.New('ApiProbe'))"},
    {"DownImage", "DownImage.Get(GameObject.New('ApiProbe'))"},
    {"CreateQR", "CreateQR.Get(GameObject.New('ApiProbe'))"},
    {"CardQSkin", "CardQSkin.Get(GameObject.New('ApiProbe'))"},
    {"MinionVFXDissolve", "MinionVFXDissolve.Get(GameObject.New('ApiProbe'))"},
    {"PvPUIEffectOrder", "PvPUIEffectOrder.Get(GameObject.New('ApiProbe'))"},
    {"TimelineCtrl",
     "(function() local c = TimelineCtrl.Get(GameObject.New('ApiProbe')) "
     "c:Init() return c end)()"},
    {"TimelineBindReceive", "TimelineBindReceive.Get(GameObject.New('ApiProbe'))"},
    {"Tween", "TweenExtension.To(0, 1, 1, function() end)"},
    {"CurveAnimMove", "CurveAnimMove.Get(GameObject.New('ApiProbe'))"},
    {"UIShopTimerBarAnim", "UIShopTimerBarAnim.Get(GameObject.New('ApiProbe'))"},
    {"Graphic", "Graphic.Get(GameObject.Find('ApiGraphic'))"},
    {"Material", "Graphic.Get(GameObject.Find('ApiGraphic')).material"},
};

// Each name starts with its own line break, so the result can follow a message directly; no names
// give an empty text.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += "\n  " + n;
    return out;
}

// The host with the whole script environment, after the launch's content steps: manifest,
// content update, Lua bundle, common and game modules; a finished load and an answer at hand.
class ScriptApiTest : public ContentFixture {
  protected:
    // The steps build on each other: version data, then bundles, then the Lua bundle, then the
    // host's start, and only then the samples, which need the finished environment. A failed
    // assertion leaves at once, and the test body is then not run.
    void SetUp() override {
        ContentFixture::SetUp();
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
        // The bundle is static and could be left from an earlier test; clearing it makes the check
        // after LoadRes speak for this load.
        LuaManagerPVP::luaAB = nullptr;
        // Only the address of the fixture's member is handed over, so TearDown has to take it back
        // before the fixture is destroyed.
        LuaManagerPVP::SetAssetSource(&source_);
        LuaManagerPVP::SetEnvironmentSetUp(&lua::SetUpScriptEnvironment);
        LuaManagerPVP* host = LuaManagerPVP::Instance();
        ASSERT_TRUE(RunRoutine(host->LoadRes()));
        ASSERT_TRUE(LuaManagerPVP::luaAB);
        host->OnInit();
        host->StartGame();
        // Borrowed from the host's environment, which keeps ownership; the fixture must not close
        // it.
        L = host->GetLuaEnv()->L();

        auto* capture = Engine().CreateGameObject("ApiCapture");
        // The right side of an assignment is evaluated first, so the camera is added before the
        // component that points to it.
        capture->AddComponent<CapturePng>()->captureCamera =
            capture->AddComponent<engine::Camera>();
        capture->GetComponent<CapturePng>()->captureRectTrans = capture;
        // The object's name is what the Graphic and Material samples search for, and the material
        // set here is what the Material sample reads back.
        Engine()
            .CreateGameObject("ApiGraphic")
            ->AddComponent<engine::Image>()
            ->SetMaterial(std::make_shared<engine::Material>("ApiMaterial"));
        lua::PushObject(L, capture->GetComponent<CapturePng>(), "CapturePng");
        lua_setglobal(L, "sampleCapture");
        // The value is copied into the userdata, so the temporary may end with this statement; the
        // capture above is a component owned by its game object.
        lua::ValueType<ProtoResponseParse>::Push(L, ProtoResponseParse(R"({"ret":200})"));
        lua_setglobal(L, "sampleAnswer");
        // Assigned without local, so the loader stays reachable for the later chunks that read its
        // handle and asset.
        ASSERT_TRUE(RunLua(*host->GetLuaEnv(),
                           "sampleLoader = AssetBundleManager.Instance:LoadAssetAsync("
                           "'Lua/x.bytes', 'TextAsset', 0, false)"));
        // Resolves counts false as a value, so a bare isDone would end the wait at once. With "or
        // nil" an unfinished load reads as nil, and the wait goes on until isDone is true.
        ASSERT_TRUE(PumpUntil(Engine(), [&] { return Resolves("sampleLoader.isDone or nil"); }));
    }
    void TearDown() override {
        LuaManagerPVP::SetAssetSource(nullptr);
        LuaManagerPVP::SetEnvironmentSetUp(nullptr);
        LuaManagerPVP::luaAB = nullptr;
    }

    // True when `expr` evaluates without error to a value other than nil.
    bool Resolves(const std::string& expr) {
        // The expression is pasted behind a return, so it must be a single expression; samples
        // that need statements wrap them in a function called on the spot. The inner pcall turns a
        // runtime error, such as indexing nil, into false.
        const std::string chunk =
            "local ok, v = pcall(function() return " + expr + " end) return ok and v ~= nil";
        // Reached when the chunk doesn't compile, for example for a member named like a Lua
        // keyword; the message left on the stack is popped.
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
            lua_pop(L, 1);
            return false;
        }
        // Read before the pop, which keeps the stack level over the many calls the tests make.
        const bool resolved = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return resolved;
    }

    lua_State* L = nullptr;

  private:
    AssetBundleLuaSource source_;
};

TEST_F(ScriptApiTest, EveryListedMemberResolvesFromLua) {
    std::vector<std::string> missing;
    for (const ApiClass& c : ReadApiList()) {
        // A class listed with instance members alone needs no global table here, so its absence
        // isn't reported.
        if (!c.statics.empty() && !Resolves(c.name)) missing.push_back(c.name + " (no global)");
        for (const auto& member : c.statics)
            if (!Resolves(c.name + "." + member)) missing.push_back(c.name + "." + member);
        if (c.instance.empty()) continue;
        auto sample = kSamples.find(c.name);
        // Classes without an entry in the samples are taken to be singletons reached through
        // Instance.
        const std::string expr = sample != kSamples.end() ? sample->second : c.name + ".Instance";
        // The sample is stored in a global so that the member checks below, each a chunk of its
        // own, look at one object instead of making a new one each time.
        if (!Resolves("(function() apiSample = " + expr + " return apiSample end)()")) {
            missing.push_back(c.name + ": no instance from " + expr);
            // If the expression raised an error, apiSample still holds the previous class's
            // object, so going on would check the wrong one.
            continue;
        }
        // Members are read, not called, so a method passes by being there, and a field whose value
        // is nil counts as missing. The colon only marks instance members in the report.
        for (const auto& member : c.instance)
            if (!Resolves("apiSample." + member)) missing.push_back(c.name + ":" + member);
    }
    EXPECT_TRUE(missing.empty()) << "not reachable from Lua:" << Join(missing);
}

// What `deckhand stubs` writes: every listed class with each member as a field, and the global
// table of every class scripts reach by name.
TEST_F(ScriptApiTest, TheStubsDescribeEveryListedMember) {
    {
        // The registry is separate from the environment and keeps the descriptions after this one
        // is closed at the end of the block.
        lua::LuaEnv env;
        lua::SetUpScriptEnvironment(env);
    }
    const std::string stubs = lua::StubRegistry::Instance().WriteAnnotations();
    std::vector<std::string> missing;
    for (const ApiClass& c : ReadApiList()) {
        // The line break after the name stops a longer name from matching, such as TweenExtension
        // when Tween is sought.
        const size_t start = stubs.find("---@class " + c.name + "\n");
        if (start == std::string::npos) {
            missing.push_back(c.name + " (no class)");
            continue;
        }
        // A record runs up to the next blank line. For a last record without one, the length comes
        // out larger than the text and substr cuts it at the end.
        const std::string record = stubs.substr(start, stubs.find("\n\n", start) - start);
        // Only a received class without statics may lack the global table, as scripts have no
        // reason to name it.
        if ((!c.received || !c.statics.empty()) &&
            record.find("\n" + c.name + " = {}") == std::string::npos)
            missing.push_back(c.name + " (no global table)");
        for (const auto* members : {&c.statics, &c.instance})
            for (const auto& member : *members)
                if (record.find("---@field " + member + " ") == std::string::npos)
                    missing.push_back(c.name + "." + member);
    }
    EXPECT_TRUE(missing.empty()) << "not in the stubs:" << Join(missing);
}

}  // namespace
}  // namespace dh::test
