// Graphic: the UI graphic on an object (image, raw image, text, skeleton), read by scripts for
// the material it draws with.
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "lua/ClassBuilder.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

int GetGraphic(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    PushObject(L, go->GetComponent<engine::Graphic>(), "Graphic");
    return 1;
}
// Nil while the graphic draws with the UI's default material.
int GraphicMaterial(lua_State* L) {
    PushMaterial(L, CheckObject<engine::Graphic>(L, 1, "Graphic")->GetMaterial());
    return 1;
}

}  // namespace

void BindGraphic(lua_State* L) {
    ClassBuilder(L, "Graphic", "A UI graphic: what a canvas draws")
        .Function("Get", GetGraphic, "fun(go: GameObject): Graphic?")
        .Property("material", GraphicMaterial, nullptr, "Material?");
}

}  // namespace dh::lua
