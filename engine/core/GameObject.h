#pragma once
// A named object in a scene: owns its Transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace dh::engine {

class Scene;

class GameObject : public Object {
  public:
    ~GameObject() override;

    // Creates a root object in the active scene of the current engine.
    static GameObject* Create(std::string name);
    // An active object by name, or by a path from a root ("Boot/UpdateManager").
    static GameObject* Find(std::string_view nameOrPath);
    // Deferred to the end of the frame; children go with their parent.
    static void Destroy(Object* object);
    // Moves the object's root into the survive-scene-change scene.
    static void DontDestroyOnLoad(GameObject* object);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    Scene* GetScene() const { return scene_; }
    bool SurvivesSceneChange() const;

    Transform& GetTransform() const { return *transform_; }
    // Swaps in a specialised transform (e.g. a rectangle transform), keeping tree and pose.
    template <class T>
    T& ReplaceTransform();

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Delivers a message to every component; true when one handled it.
    bool SendMessage(std::string_view method, std::string_view argument);

  private:
    friend class Engine;
    friend class Transform;
    GameObject(std::string name, Scene* scene);

    void AttachComponent(std::unique_ptr<Component> component);
    void OnParentChanged(bool wasRoot);
    void SetSceneRecursive(Scene* scene);
    void PropagateActiveChange();
    int RootIndex() const;
    void SetRootIndex(int index);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // kept up to date on SetActive and re-parenting
    int layer_ = 0;
    Scene* scene_ = nullptr;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T& GameObject::ReplaceTransform() {
    auto replacement = std::make_unique<T>(*this);
    T& ref = *replacement;
    Transform& fresh = ref;
    Transform& old = *transform_;
    fresh.parent_ = old.parent_;
    fresh.children_ = old.children_;
    fresh.localPosition_ = old.localPosition_;
    fresh.localRotation_ = old.localRotation_;
    fresh.localScale_ = old.localScale_;
    if (old.parent_)
        for (auto& sibling : old.parent_->children_)
            if (sibling == &old) sibling = &fresh;
    for (Transform* child : old.children_) child->parent_ = &fresh;
    transform_ = std::move(replacement);
    return ref;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children())
        if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_.get(); t; t = t->Parent())
        if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace dh::engine
