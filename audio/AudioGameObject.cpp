/*
 * Picks the emitter for a component's sounds and uses the flags started and disabled to pair the
 * enable and disable hooks.
 */
#include "audio/AudioGameObject.h"

#include "audio/AudioManager.h"

namespace dh {

engine::GameObject* AudioGameObject::Player() const {
    return IsUpdatePosition ? &GetGameObject() : AudioManager::Instance().GlobalSoundObject;
}

void AudioGameObject::OnDestroy() {
    AudioManager& manager = AudioManager::Instance();
    if (StopOnDestroy && manager.isInited) manager.StopAll(Player());
}

void AudioEventHandler::Start() {
    EnableEvent();
    started = true;
    disabled = false;
}

void AudioEventHandler::OnEnable() {
    // An enable before Start is ignored, since Start runs the hook itself and would otherwise run
    // it twice.
    if (!started) return;
    EnableEvent();
    disabled = false;
}

void AudioEventHandler::OnDisable() {
    DisableEvent();
}

void AudioEventHandler::OnDestroy() {
    // The disable hook runs before the base class stops the emitter's voices.
    DisableEvent();
    AudioGameObject::OnDestroy();
}

void AudioEventHandler::EnableEvent() {
    if (AudioManager::Instance().isInited) HandleEnableEvent();
}

void AudioEventHandler::DisableEvent() {
    if (!started || disabled) return;
    if (AudioManager::Instance().isInited) HandleDisableEvent();
    disabled = true;
}

}  // namespace dh
