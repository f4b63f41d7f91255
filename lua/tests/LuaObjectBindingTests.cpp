// Objects scripts build and read: a live copy of a loaded template under a parent, a graphic's
// material as effects leave it, and clear errors for what is not a template.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/ContentAssets.h"
#include "engine/render/Material.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "lua/bind/content/ContentBindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

class LuaObjectBindingTest : public EngineFixture {
  protected:
    LuaObjectBindingTest() {
        // Registered before any template is built, so that the component type "Image" named in the
        // JSON can be resolved.
        engine::RegisterUiComponents();
        lua::SetUpScriptEnvironment(env);
    }
    // Takes the asset by value and moves it on, so a caller can pass a freshly made one without
    // keeping a reference.
    void SetAsset(const char* global, engine::AssetPtr asset) {
        lua::PushAsset(env.L(), std::move(asset));
        lua_setglobal(env.L(), global);
    }
    lua::LuaEnv env;
};

TEST_F(LuaObjectBindingTest, ScriptsInstantiateTemplatesAndReadTheirMaterials) {
    // The parent for the copy; having no graphic of its own, it also serves as the case where
    // Graphic.Get returns nil.
    engine::GameObject::Create("Layer");
    SetAsset("panel", std::make_shared<engine::JsonAsset>("Panel", "GameObject",
                                                          nlohmann::json::parse(R"({"name": "Panel",
        "children": [{"name": "Art", "components": [{"type": "Image"}]}]})")));
    // The global `panel` changes from the template to the live copy. Finding Layer/Panel/Art by
    // path proves that the copy hangs under the given parent with its child. `art` stays global
    // for the second chunk.
    ASSERT_TRUE(RunLua(env, R"(
        panel = GameObject.Instantiate(panel, GameObject.Find('Layer'))
        assert(panel.name == 'Panel')
        art = Graphic.Get(GameObject.Find('Layer/Panel/Art'))
        assert(art.material == nil) -- the UI's default
        assert(Graphic.Get(GameObject.Find('Layer')) == nil)
    )"));
    auto material = std::make_shared<engine::Material>("Dissolve");
    // 0.25 is exact in binary, so the float survives the trip to a Lua number and can be compared
    // with ==.
    material->SetFloat("_Rongjie", 0.25f);
    material->EnableKeyword("DISSOLVE");
    engine::GameObject* art = Engine().Find("Layer/Panel/Art");
    ASSERT_TRUE(art);
    // The material is set after the script obtained `art`, so the next chunk shows that the
    // script's handle reads the live component and not a copy from that time.
    art->GetComponent<engine::Image>()->SetMaterial(material);
    // Names that were never set must read as absent, so the script tests one present and one
    // missing entry for both properties and keywords.
    EXPECT_TRUE(RunLua(env, R"(
        local m = art.material
        assert(m.name == 'Dissolve' and m:GetFloat('_Rongjie') == 0.25)
        assert(m:HasProperty('_Rongjie') and not m:HasProperty('_Dissolve'))
        assert(m:IsKeywordEnabled('DISSOLVE') and not m:IsKeywordEnabled('OUTLINE'))
    )"));
}

TEST_F(LuaObjectBindingTest, WhatIsNoTemplateIsAClearError) {
    SetAsset("text", std::make_shared<engine::TextAsset>("notes", "hello"));
    // This one is valid JSON and a proper template asset, so the failure comes when Instantiate
    // meets the unknown component type.
    SetAsset("broken", std::make_shared<engine::JsonAsset>(
                           "Broken", "GameObject",
                           nlohmann::json::parse(R"({"components": [{"type": "NoSuchThing"}]})")));
    // Three kinds of failure: an asset that is no template is named in the message, a template
    // that cannot be built reports the function, and for nil it is enough that the call raises.
    // The searches are plain text because of the dots.
    EXPECT_TRUE(RunLua(env, R"(
        local ok, err = pcall(GameObject.Instantiate, text)
        assert(not ok and err:find('notes is not an object template', 1, true), err)
        ok, err = pcall(GameObject.Instantiate, broken)
        assert(not ok and err:find('GameObject.Instantiate: ', 1, true), err)
        ok, err = pcall(GameObject.Instantiate, nil)
        assert(not ok)
    )"));
}

}  // namespace
}  // namespace dh::test
