/*
 * Forwards event and state records to the audio manager, after checking that they are filled in.
 */
#include "audio/SoundParam.h"

#include "audio/AudioManager.h"

namespace dh {

// Validity depends on `eventName` alone, even when `playerCtrl` selects `ID_PC`. An invalid
// reference never reaches the manager and returns the invalid playing id.
uint32_t AudioEventPC::Post(bool playerCtrl) const {
    return IsValid() ? AudioManager::Instance().PlaySound(NameFor(playerCtrl))
                     : AudioManager::INVALID_PLAYING_ID;
}

uint32_t AudioEventPC::Post(engine::GameObject* gameObj, bool playerCtrl) const {
    return IsValid() ? AudioManager::Instance().PlaySound(NameFor(playerCtrl), gameObj)
                     : AudioManager::INVALID_PLAYING_ID;
}

void AudioEventPC::Stop(int32_t transitionDuration, bool playerCtrl) const {
    if (IsValid()) AudioManager::Instance().StopSound(NameFor(playerCtrl), transitionDuration);
}

void AudioEventPC::Stop(engine::GameObject* gameObj, int32_t transitionDuration,
                        bool playerCtrl) const {
    if (IsValid())
        AudioManager::Instance().StopSound(NameFor(playerCtrl), gameObj, transitionDuration);
}

// Tests the trigger itself, so an owner can call this on its whole list and only records meant for
// enabling take effect.
void StateParam::TriggerOnEnable() const {
    if (IsValid() && trigger == TriggerState::Enable)
        AudioManager::Instance().SetState(stateGroup, state);
}

void StateParam::TriggerOnDisable() const {
    if (IsValid() && trigger == TriggerState::Disable)
        AudioManager::Instance().SetState(stateGroup, state);
}

}  // namespace dh
