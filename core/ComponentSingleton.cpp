/*
 * Finds or creates the persistent root that holds the component singletons, searching the
 * surviving scene first and passing over a root there that is already being destroyed.
 */
#include "core/ComponentSingleton.h"

namespace dh {

engine::GameObject& BootObject() {
    auto& engine = engine::Engine::Current();
    for (engine::GameObject* root : engine.SurvivingScene().GetRootGameObjects())
        if (root->Name() == kBootObjectName && !root->IsDestroying()) return *root;
    if (engine::GameObject* found = engine.Find(kBootObjectName)) return *found;
    engine::GameObject* boot = engine.CreateGameObject(kBootObjectName);
    engine::GameObject::DontDestroyOnLoad(boot);
    return *boot;
}

}  // namespace dh
