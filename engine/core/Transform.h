/*
 * Declares a tree node that holds a local pose and answers questions about the world pose. The
 * local setters just store a value; descendants need no notice, because their world pose is
 * computed from the parent chain at each call. Changes to the tree go through SetParent and the
 * sibling methods, which keep both ends of a link in step.
 */
#pragma once
// Position, rotation and scale of a GameObject, and its place in the object tree.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace dh::engine {

class GameObject;

// Not copyable: parents and children refer to each other by address, so a copy would not be linked
// into the tree.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    virtual ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return owner_; }

    Transform* Parent() const { return parent_; }
    // Keeps the world position, rotation and scale when worldPositionStays is true.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // The reference shows the live list; reparenting or reordering while iterating over it
    // invalidates the iterators.
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A child by name, or a descendant by a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    glm::vec3 LocalPosition() const { return localPosition_; }
    glm::quat LocalRotation() const { return localRotation_; }
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(glm::vec3 p) { localPosition_ = p; }
    void SetLocalRotation(glm::quat r) { localRotation_ = r; }
    void SetLocalScale(glm::vec3 s) { localScale_ = s; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::mat4 LocalToWorldMatrix() const;
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);

    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

  private:
    friend class GameObject;
    friend class Engine;
    void DetachFromParent();

    // A reference, so the GameObject must outlive its Transform's use of it.
    GameObject& owner_;
    Transform* parent_ = nullptr;
    // In sibling order, which GetChild and the sibling index use. The destructor does not delete
    // the children.
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    // The identity rotation, with w given first.
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace dh::engine
