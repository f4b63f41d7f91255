#pragma once
// Sound triggers of scene objects, driven by the object's life (AudioEventHandler): posting
// events when enabled, playing an emitter's sound, a menu's open and close sounds, an
// effect's sounds with their stops, and states set on enable or disable.
#include <string>
#include <vector>

#include "audio/AudioGameObject.h"
#include "audio/SoundParam.h"

namespace dh {

// Enable posts `audioEvents` on the player.
class PostEvent : public AudioEventHandler {
  public:
    std::vector<std::string> audioEvents;

  protected:
    void HandleEnableEvent() override;
};

// Enable plays `audioevent` on the player; its voices outlive the object.
class EmitterSound : public AudioEventHandler {
  public:
    EmitterSound() { StopOnDestroy = false; }
    std::string audioevent;

  protected:
    void HandleEnableEvent() override;
};

// Enable posts `Opens`, disable `Closes`, both on the global sound object.
class MenuSound : public AudioEventHandler {
  public:
    MenuSound() {
        IsUpdatePosition = false;
        StopOnDestroy = false;
    }
    std::vector<std::string> Opens;
    std::vector<std::string> Closes;

  protected:
    void HandleEnableEvent() override;
    void HandleDisableEvent() override;
};

// Enable posts each of `enables`; disable stops those marked `stop` (over their transition)
// and then posts `disables`. `PlayerControl` picks the events' player-controlled variants.
class EffectSound : public AudioEventHandler {
  public:
    EffectSound() { StopOnDestroy = false; }
    std::vector<SoundParam> enables;
    std::vector<AudioEventPC> disables;
    bool PlayerControl = false;

  protected:
    void HandleEnableEvent() override;
    void HandleDisableEvent() override;
};

// Enable and disable set the states of `States` that name that moment.
class SetState : public AudioEventHandler {
  public:
    SetState() {
        IsUpdatePosition = false;
        StopOnDestroy = false;
    }
    std::vector<StateParam> States;

  protected:
    void HandleEnableEvent() override;
    void HandleDisableEvent() override;
};

}  // namespace dh
