/*
 * Turns enable and disable callbacks of scene objects into posts, stops and state changes on the
 * audio manager, using the player that the base class supplies.
 */
#include "audio/ObjectSoundTriggers.h"

#include "audio/AudioManager.h"

namespace dh {

void PostEvent::HandleEnableEvent() {
    AudioManager::Instance().PostEvents(Player(), audioEvents);
}

void EmitterSound::HandleEnableEvent() {
    if (!audioevent.empty()) AudioManager::Instance().PlaySound(audioevent, Player());
}

void MenuSound::HandleEnableEvent() {
    AudioManager::Instance().PostEvents(Player(), Opens);
}

void MenuSound::HandleDisableEvent() {
    AudioManager::Instance().PostEvents(Player(), Closes);
}

void EffectSound::HandleEnableEvent() {
    for (const SoundParam& p : enables) p.audioEvent.Post(Player(), PlayerControl);
}

void EffectSound::HandleDisableEvent() {
    for (const SoundParam& p : enables)
        if (p.stop)
            p.audioEvent.Stop(Player(), static_cast<int32_t>(p.transitionDuration * 1000),
                              PlayerControl);
    // Posted after the stops, so an event that is in both lists isn't cut off by its own stop.
    for (const AudioEventPC& e : disables) e.Post(Player(), PlayerControl);
}

void SetState::HandleEnableEvent() {
    for (const StateParam& s : States) s.TriggerOnEnable();
}

void SetState::HandleDisableEvent() {
    for (const StateParam& s : States) s.TriggerOnDisable();
}

}  // namespace dh
