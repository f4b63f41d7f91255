/*
 * Wraps path lookup, layer changes and re-parenting of scene objects; each does nothing, or
 * returns null, when the object it is given is null.
 */
#include "core/SceneObjectExtension.h"

namespace dh {

using engine::GameObject;
using engine::Transform;

GameObject* SceneObjectExtension::FindChild(const Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    Transform* found = parent->Find(name);
    return found ? &found->GetGameObject() : nullptr;
}

GameObject* SceneObjectExtension::FindChild(const GameObject* parent, std::string_view name) {
    return parent ? FindChild(&parent->GetTransform(), name) : nullptr;
}

void SceneObjectExtension::SetLayer(Transform* transform, int layer, bool isRecursively) {
    if (!transform) return;
    transform->GetGameObject().SetLayer(layer);
    if (!isRecursively) return;
    // Depth first, with one level of recursion per generation of descendants.
    for (Transform* child : transform->Children()) SetLayer(child, layer, true);
}

void SceneObjectExtension::SetParentEx(Transform* trans, Transform* parent, bool isZeroPos,
                                       bool isZeroRot, bool isOneScale, bool isWorldSpace) {
    if (!trans) return;
    // Comes before the resets: keeping the world placement produces new local values, which would
    // otherwise overwrite the zeroes and ones.
    trans->SetParent(parent, isWorldSpace);
    if (isZeroPos) trans->SetLocalPosition(glm::vec3(0.0f));
    if (isZeroRot) trans->SetLocalEulerAngles(glm::vec3(0.0f));
    if (isOneScale) trans->SetLocalScale(glm::vec3(1.0f));
}

}  // namespace dh
