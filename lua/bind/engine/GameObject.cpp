// GameObject: scene objects, as handles that read as null once destroyed.
#include <stdexcept>

#include "engine/content/ContentAssets.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/ValueType.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

// Lets scripts find, create, copy, destroy and change scene objects. Objects enter Lua through
// PushObject and come back through a check that resolves the handle on each call, so the binding
// itself keeps no object pointer between calls. Creation and lookup go through the current engine,
// while Instantiate builds from a loaded template and reports failure by exception.
engine::Engine& E() {
    return engine::Engine::Current();
}

int FindObject(lua_State* L) {
    PushObject(L, E().Find(CheckString(L, 1)), "GameObject");
    return 1;
}
int NewObject(lua_State* L) {
    const char* name = luaL_optstring(L, 1, "New Game Object");
    PushObject(L, E().CreateGameObject(name), "GameObject");
    return 1;
}
// A live copy of an object template (a loaded template asset), under `parent` when given.
// Failures throw: the guard frees the locals before it raises the Lua error.
int InstantiateObject(lua_State* L) {
    const engine::AssetPtr& asset = ValueType<engine::AssetPtr>::Check(L, 1);
    const auto* tpl = dynamic_cast<const engine::JsonAsset*>(asset.get());
    // The cast gives null both for an empty asset and for one of another type, which is why the
    // message tests the asset again before it asks for a name.
    if (!tpl)
        throw std::runtime_error(
            "GameObject.Instantiate: " + std::string(asset ? asset->Name() : "nil") +
            " is not an object template");
    // The parent is optional: when this gives null, the copy is made with no parent transform.
    auto* parent = ToObjectOf<engine::GameObject>(L, 2);
    std::string error;
    engine::GameObject* go = engine::ObjectTemplate::Instantiate(
        tpl->Data(), parent ? &parent->GetTransform() : nullptr, error);
    // A null result is the failure signal; the text comes from the error string passed in above.
    if (!go) throw std::runtime_error("GameObject.Instantiate: " + error);
    PushObject(L, go, "GameObject");
    return 1;
}
int DestroyObject(lua_State* L) {
    // An argument that resolves to null is skipped without an error here.
    if (engine::Object* o = ToObject(L, 1)) E().Destroy(o);
    return 0;
}
int ObjectName(lua_State* L) {
    Push(L, CheckObject<engine::GameObject>(L, 1, "GameObject")->Name());
    return 1;
}
int SetObjectName(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    go->SetName(std::string(CheckString(L, 2)));
    return 0;
}
int ActiveSelf(lua_State* L) {
    Push(L, CheckObject<engine::GameObject>(L, 1, "GameObject")->ActiveSelf());
    return 1;
}
int SetActive(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    // Lua truthiness applies, so 0 activates the object and a missing argument deactivates it.
    go->SetActive(lua_toboolean(L, 2));
    return 0;
}

}  // namespace

void BindGameObject(lua_State* L) {
    ClassBuilder(L, "GameObject", "A scene object; reads as null once destroyed")
        .Function("Find", FindObject, "fun(nameOrPath: string): GameObject?")
        .Function("New", NewObject, "fun(name?: string): GameObject")
        .Function("Instantiate", InstantiateObject,
                  "fun(template: Asset, parent?: GameObject): GameObject")
        .Function("Destroy", DestroyObject, "fun(obj: GameObject)")
        .Property("name", ObjectName, SetObjectName, "string")
        .Property("activeSelf", ActiveSelf, nullptr, "boolean")
        .Method("SetActive", SetActive, "fun(active: boolean)");
}

}  // namespace dh::lua
