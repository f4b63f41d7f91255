#pragma once
// Behaviour attached to a GameObject. The engine calls the lifecycle hooks at fixed moments:
// Awake when created (or first activated), OnEnable/OnDisable when it becomes (in)active,
// Start before its first Update, then Update, LateUpdate and FixedUpdate every frame, and
// OnDestroy when its destruction completes at the end of a frame.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace dh::engine {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
  public:
    ~Component() override;

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabled_ && !IsDestroying() && ownerActive_; }

    // Routines started here stop when this component is destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // The class name without namespaces, e.g. "UpdateManager".
    virtual std::string TypeName() const;

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults do nothing and mark the component, so that the frame stops calling them.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    // A message sent to this object by name (platform callbacks). Return true when handled.
    virtual bool OnMessage(std::string_view /*method*/, std::string_view /*argument*/) {
        return false;
    }

  private:
    friend class Engine;
    friend class GameObject;

    void RunAwake();
    void RefreshEnabledState();

    GameObject* owner_ = nullptr;
    // Where it sits in each of the engine's component lists (Engine::ComponentList).
    std::array<uint32_t, 5> slots_{};
    // The owner's active-in-hierarchy state, copied whenever the owner's changes, so that the
    // frame's walks over every component need not visit the owners.
    bool ownerActive_ = true;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNotified_ = false;
    // Its class does not override the frame callback (learnt from the default's first run).
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
    bool noFixedUpdate_ = false;
};

// Class name of T without namespaces or template arguments' namespaces.
std::string ShortTypeName(const std::type_info& type);

}  // namespace dh::engine
