#pragma once
// Scene-graph helpers: path lookup below an object, component lookup up the parent chain,
// layers and re-parenting.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace dh {

class SceneObjectExtension {
  public:
    // The descendant at the slash-separated path `name` below `parent` ("Panel/Title"), or
    // null (also for a null parent or an empty path).
    static engine::GameObject* FindChild(const engine::Transform* parent, std::string_view name);
    static engine::GameObject* FindChild(const engine::GameObject* parent, std::string_view name);

    // Component T of that descendant, or null.
    template <class T, class P>
    static T* Find(const P* parent, std::string_view name) {
        engine::GameObject* child = FindChild(parent, name);
        return child ? child->GetComponent<T>() : nullptr;
    }

    // Component T of `transform` itself, else of its nearest ancestor that has one, else null.
    template <class T>
    static T* FindFromParent(const engine::Transform* transform) {
        for (const engine::Transform* t = transform; t; t = t->Parent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    // Sets the object's layer, and with `isRecursively` every descendant's.
    static void SetLayer(engine::Transform* transform, int layer, bool isRecursively);

    // Re-parents `trans` under `parent` (null: a root), keeping the world placement when
    // `isWorldSpace`; then, as flagged, zeroes the local position, zeroes the local rotation
    // angles and sets the local scale to one.
    static void SetParentEx(engine::Transform* trans, engine::Transform* parent, bool isZeroPos,
                            bool isZeroRot, bool isOneScale, bool isWorldSpace);
};

}  // namespace dh
