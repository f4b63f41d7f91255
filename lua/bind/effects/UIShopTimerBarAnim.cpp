// UIShopTimerBarAnim: ShowTimerBarAnim and its two particle systems, given as the objects that
// carry them (reading false while unset).
#include "effects/UIShopTimerBarAnim.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Binds a component that holds two particle system references and a method driven by a timer. One
// getter and one setter template serve both properties, with the member pointer as template
// argument. Scripts deal in GameObjects: the setter finds the particle system on the object it is
// given, and the getter goes back from the system to its object. This name is used both to
// register the class and to check handles, so the two cannot drift apart.
constexpr const char* kName = "UIShopTimerBarAnim";
using C = UIShopTimerBarAnim;

C* Self(lua_State* L) {
    return CheckObject<C>(L, 1, kName);
}

template <engine::Ref<engine::ParticleSystem> C::*Member>
int System(lua_State* L) {
    engine::ParticleSystem* system = (Self(L)->*Member).Get();
    if (!system) {
        // False is also a value SetSystem accepts, so an unset property can be read and assigned
        // back.
        lua_pushboolean(L, false);
        return 1;
    }
    PushObject(L, &system->GetGameObject(), "GameObject");
    return 1;
}

template <engine::Ref<engine::ParticleSystem> C::*Member>
int SetSystem(lua_State* L) {
    C* anim = Self(L);
    // Nil and false both clear the reference; true is not caught here and goes on to the object
    // lookup.
    if (lua_isnoneornil(L, 2) || (lua_isboolean(L, 2) && !lua_toboolean(L, 2))) {
        anim->*Member = nullptr;
        return 0;
    }
    engine::GameObject* go = ToGameObjectOrOwner(L, 2);
    if (!go) return luaL_error(L, "a live GameObject with a ParticleSystem expected");
    auto* system = go->GetComponent<engine::ParticleSystem>();
    // Both errors are raised before the assignment, so a failed set keeps the previous reference.
    if (!system) return luaL_error(L, "%s has no ParticleSystem", go->Name().c_str());
    anim->*Member = system;
    return 0;
}

int Show(lua_State* L) {
    C* anim = Self(L);
    const auto time = static_cast<float>(luaL_checknumber(L, 2));
    anim->ShowTimerBarAnim(time, static_cast<float>(luaL_checknumber(L, 3)));
    return 0;
}

}  // namespace

void BindUIShopTimerBarAnim(lua_State* L) {
    ClassBuilder(L, kName, "Raises two particle systems' emission as a shop timer runs down")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<C>(s, kName); },
            "fun(go: GameObject): UIShopTimerBarAnim")
        .Property("_mainParticleSystem", System<&C::_mainParticleSystem>,
                  SetSystem<&C::_mainParticleSystem>, "GameObject|false")
        .Property("_subParticleSystem", System<&C::_subParticleSystem>,
                  SetSystem<&C::_subParticleSystem>, "GameObject|false")
        .Method("ShowTimerBarAnim", Show, "fun(time: number, totalTime: number)");
}

}  // namespace dh::lua
