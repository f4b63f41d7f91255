#pragma once
// The component of the global sound object: keeps it across scene loads, refreshes every voice
// each frame and pauses them while the application is paused (once the manager is ready).
#include "engine/core/Component.h"

namespace dh {

class GlobalSoundObj : public engine::Component {
  protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace dh
