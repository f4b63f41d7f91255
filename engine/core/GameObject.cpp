/*
 * Keeps the cached state of scene objects in step with the transform tree: the active flag, the
 * scene pointer and the scene's list of roots. Activation and re-parenting both end in
 * PropagateActiveChange, which works out the flag from the parent's cached one and then walks
 * down, so a parent has to be settled before its children. Creation, lookup and destruction are
 * handed to the current Engine.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace dh::engine {

GameObject::GameObject(std::string name, Scene* scene)
    : name_(std::move(name)), scene_(scene), transform_(std::make_unique<Transform>(*this)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    return Engine::Current().CreateGameObject(std::move(name));
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return Engine::Current().Find(nameOrPath);
}

void GameObject::Destroy(Object* object) {
    Engine::Current().Destroy(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject& root = object->transform_->Root()->GetGameObject();
    Engine::Current().MoveToSurvivingScene(root);
}

bool GameObject::SurvivesSceneChange() const {
    return scene_ == &Engine::Current().SurvivingScene();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    PropagateActiveChange();
}

void GameObject::PropagateActiveChange() {
    const Transform* parent = transform_->Parent();
    activeInHierarchy_ = activeSelf_ && (!parent || parent->GetGameObject().activeInHierarchy_);
    const bool active = activeInHierarchy_;
    // Every component gets the new flag before the first is woken, so none runs beside a sibling
    // that still holds the old one.
    for (const auto& c : components_) c->ownerActive_ = active;
    // Awake runs on first activation; enable/disable follows the hierarchy.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (active) c->RunAwake();
        c->RefreshEnabledState();
    }
    // Walks a copy of the child list, since code run by a component below may re-parent objects
    // and change the original.
    for (Transform* child : std::vector<Transform*>(transform_->Children()))
        child->GetGameObject().PropagateActiveChange();
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    c->ownerActive_ = activeInHierarchy_;
    components_.push_back(std::move(component));
    Engine::Current().RegisterComponent(c);
    c->RunAwake();
    c->RefreshEnabledState();
}

bool GameObject::SendMessage(std::string_view method, std::string_view argument) {
    bool handled = false;
    // Indexed because a handler may add a component here, which can reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->IsDestroying() && c->OnMessage(method, argument)) handled = true;
    }
    return handled;
}

void GameObject::OnParentChanged(bool wasRoot) {
    Transform* parent = transform_->Parent();
    // Has to come before the scene pointer is overwritten, since the list to leave is the old
    // scene's.
    if (wasRoot && scene_) std::erase(scene_->roots_, this);
    if (parent) {
        SetSceneRecursive(parent->GetGameObject().scene_);
    } else if (scene_) {
        scene_->roots_.push_back(this);
    }
    PropagateActiveChange();
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (Transform* child : transform_->Children()) child->GetGameObject().SetSceneRecursive(scene);
}

int GameObject::RootIndex() const {
    if (!scene_) return 0;
    auto& roots = scene_->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

void GameObject::SetRootIndex(int index) {
    if (!scene_) return;
    auto& roots = scene_->roots_;
    std::erase(roots, this);
    // Clamped after the removal, against the other roots alone: with A, B, C, moving A to 5 clamps
    // to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, this);
}

}  // namespace dh::engine
