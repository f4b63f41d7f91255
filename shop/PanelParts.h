#pragma once
// The named parts of a panel or list item, found by their path under its root.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace dh {

class PanelParts {
  public:
    // Null when the template has no object at the path.
    static engine::GameObject* Object(engine::GameObject& root, std::string_view path) {
        engine::Transform* t = root.GetTransform().Find(path);
        return t ? &t->GetGameObject() : nullptr;
    }
    // Null when the object or its component is missing.
    template <class T>
    static T* Component(engine::GameObject& root, std::string_view path) {
        engine::GameObject* go = Object(root, path);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

}  // namespace dh
