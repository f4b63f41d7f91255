#pragma once
// Bases of the sound trigger components bound to scene objects. AudioGameObject chooses the
// emitter its sounds play for (`Player`: its own object, or the global sound object when
// `IsUpdatePosition` is cleared) and stops that emitter's voices when it is destroyed.
// AudioEventHandler turns the object's life into two hooks: HandleEnableEvent when it first
// starts and at every later enable, HandleDisableEvent once at the next disable or destroy.
// While the audio manager is not initialised the hooks are skipped (and not replayed later).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace dh {

class AudioGameObject : public engine::Component {
  public:
    bool IsUpdatePosition = true;
    bool StopOnDestroy = true;

    engine::GameObject* Player() const;

  protected:
    void OnDestroy() override;
};

class AudioEventHandler : public AudioGameObject {
  public:
    bool started = false;
    bool disabled = false;

  protected:
    virtual void HandleEnableEvent() {}
    virtual void HandleDisableEvent() {}

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void EnableEvent();
    void DisableEvent();
};

}  // namespace dh
