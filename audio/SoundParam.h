#pragma once
// The small parameter records the sound trigger components carry: an event reference with its
// player-controlled variant, an event to play (and maybe stop), and a state to set.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace dh {

class AudioEventPC {
  public:
    std::string eventName;
    std::string ID_PC;  // the name played when the caller asks for the player-controlled variant
    std::vector<uint8_t> valueGuidPC;

    bool IsValid() const { return !eventName.empty(); }
    uint32_t Post(bool playerCtrl) const;
    uint32_t Post(engine::GameObject* gameObj, bool playerCtrl) const;
    void Stop(int32_t transitionDuration, bool playerCtrl) const;
    void Stop(engine::GameObject* gameObj, int32_t transitionDuration, bool playerCtrl) const;
    void VerifyPlayingID(uint32_t /*playingId*/) const {}

  private:
    const std::string& NameFor(bool playerCtrl) const { return playerCtrl ? ID_PC : eventName; }
};

struct SoundParam {
    AudioEventPC audioEvent;
    bool stop = false;  // stop the event when the owner is disabled
    float transitionDuration = 0.2f;
};

enum class TriggerState : int32_t { Enable = 0, Disable = 1 };

struct StateParam {
    TriggerState trigger = TriggerState::Enable;
    std::string state;
    std::string stateGroup;

    bool IsValid() const { return !state.empty() && !stateGroup.empty(); }
    void TriggerOnEnable() const;
    void TriggerOnDisable() const;
};

}  // namespace dh
