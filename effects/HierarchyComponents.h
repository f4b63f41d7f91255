#pragma once
// Every component of type T on an object and below it, depth first (the object first),
// inactive objects included when asked.
#include <vector>

#include "engine/core/GameObject.h"

namespace dh {

template <class T>
void CollectComponentsInChildren(const engine::GameObject& go, bool includeInactive,
                                 std::vector<T*>& out) {
    if (!includeInactive && !go.ActiveInHierarchy()) return;
    for (T* c : go.GetComponents<T>()) out.push_back(c);
    for (engine::Transform* child : go.GetTransform().Children())
        CollectComponentsInChildren(child->GetGameObject(), includeInactive, out);
}

template <class T>
std::vector<T*> ComponentsInChildren(const engine::GameObject& go, bool includeInactive) {
    std::vector<T*> out;
    CollectComponentsInChildren(go, includeInactive, out);
    return out;
}

}  // namespace dh
