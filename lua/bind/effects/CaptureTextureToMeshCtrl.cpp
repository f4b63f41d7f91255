// CaptureTextureToMeshCtrl: CaptureTextureToMeshCtrl.Get(go) on the controller; ctrl:Init()
// finds its capture component, ctrl:GenTex(o, name) projects a capture onto the mesh of `o`
// (nothing unless `o` is a GameObject), ctrl:Recover() ends the projection.
#include "effects/CaptureTextureToMeshCtrl.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

constexpr const char* kName = "CaptureTextureToMeshCtrl";

CaptureTextureToMeshCtrl* Self(lua_State* L) {
    return CheckObject<CaptureTextureToMeshCtrl>(L, 1, kName);
}
int Get(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    auto* component = go->GetComponent<CaptureTextureToMeshCtrl>();
    PushObject(L, component ? component : go->AddComponent<CaptureTextureToMeshCtrl>(), kName);
    return 1;
}
int Init(lua_State* L) {
    Self(L)->Init();
    return 0;
}
int GenTex(lua_State* L) {
    CaptureTextureToMeshCtrl* self = Self(L);
    self->GenTex(ToObjectOf<engine::GameObject>(L, 2), luaL_optstring(L, 3, ""));
    return 0;
}
int Recover(lua_State* L) {
    Self(L)->Recover();
    return 0;
}

}  // namespace

void BindCaptureTextureToMeshCtrl(lua_State* L) {
    ClassBuilder(L, kName, "Projects captures of the UI onto scene meshes")
        .Function("Get", Get, "fun(go: GameObject): CaptureTextureToMeshCtrl")
        .Method("Init", Init, "fun()")
        .Method("GenTex", GenTex, "fun(o: GameObject, eventParentName?: string)")
        .Method("Recover", Recover, "fun()");
}

}  // namespace dh::lua
