/*
 * Turns animation messages, animator states and timeline clips into calls on AudioManager or
 * AudioEventPC, routed through the AnimationSound component of an object. That component checks
 * that the manager is initialised, picks the emitter with Player() and applies PlayerControl, so
 * AudioState and AnimationAudio only have to find it and hand over an event. AnimationAudio needs
 * init first, because its later callbacks read the fields set there.
 */
#include "audio/AnimationSound.h"

#include "audio/AudioManager.h"
#include "engine/anim/Animator.h"

namespace dh {

// Without PlayerControl the result refers to the argument itself, so it must not be kept longer
// than eventName lives.
const std::string& AnimationSound::NameFor(const std::string& eventName) {
    return PlayerControl ? AudioManager::Instance().GetEventNameWithSuffix(eventName) : eventName;
}

void AnimationSound::PlaySound(const std::string& eventName) {
    AudioManager& manager = AudioManager::Instance();
    if (manager.isInited) manager.PlaySound(NameFor(eventName), Player());
}

void AnimationSound::StopSound(const std::string& eventName) {
    AudioManager& manager = AudioManager::Instance();
    if (manager.isInited) manager.StopSound(NameFor(eventName), Player(), StopTransitionMs);
}

void AnimationSound::Play(const AudioEventPC& events) {
    if (AudioManager::Instance().isInited) events.Post(Player(), PlayerControl);
}

void AnimationSound::Stop(const AudioEventPC& events) {
    if (AudioManager::Instance().isInited) events.Stop(Player(), 0, PlayerControl);
}

bool AnimationSound::OnMessage(std::string_view method, std::string_view argument) {
    if (method == "PlaySound") {
        PlaySound(std::string(argument));
    } else if (method == "StopSound") {
        StopSound(std::string(argument));
    } else {
        // False tells the caller that the message was not one of the two handled here.
        return false;
    }
    return true;
}

void AudioState::OnStateEnter(engine::Animator& animator, const engine::AnimatorState&) const {
    if (auto* sound = animator.GetGameObject().GetComponent<AnimationSound>())
        sound->PlaySound(audioEvent);
}

void AudioState::OnStateExit(engine::Animator& animator, const engine::AnimatorState&) const {
    if (auto* sound = animator.GetGameObject().GetComponent<AnimationSound>())
        sound->StopSound(audioEvent);
}

void AnimationAudio::init(const AudioEventPC& play, const AudioEventPC& stop,
                          engine::GameObject& owner, bool stopOnDestroy, bool isUpdatePosition,
                          bool playerControl) {
    auto* sound = owner.GetComponent<AnimationSound>();
    // A component that is already there keeps its own IsUpdatePosition, while PlayerControl below
    // is overwritten for everything that shares the component.
    if (!sound) {
        sound = owner.AddComponent<AnimationSound>();
        sound->IsUpdatePosition = isUpdatePosition;
    }
    sound->PlayerControl = playerControl;
    animationSound = sound;
    playEvent = play;
    stopEvent = stop;
    Stop = stopOnDestroy;
}

void AnimationAudio::OnBehaviourPlay() {
    if (AnimationSound* sound = animationSound.Get(); sound && playEvent.IsValid())
        sound->Play(playEvent);
}

void AnimationAudio::OnPlayableDestroy() {
    AnimationSound* sound = animationSound.Get();
    if (!sound) return;
    // The stop comes before the closing event, so a closing event equal to playEvent is not cut
    // off by it.
    if (Stop) sound->Stop(playEvent);
    if (stopEvent.IsValid()) sound->Play(stopEvent);
}

std::unique_ptr<engine::PlayableBehaviour> AudioPlayableAsset::CreatePlayable(
    engine::GameObject& owner) const {
    auto playable = std::make_unique<AnimationAudio>();
    playable->init(playEvent, stopEvent, owner, Stop, IsUpdatePosition, false);
    return playable;
}

}  // namespace dh
