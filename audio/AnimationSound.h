#pragma once
// Sounds of animations and timelines. AnimationSound plays and stops events by name for the
// animation events of its object (the messages "PlaySound" and "StopSound" with the event
// name), with the "_PC" variant when `PlayerControl` is set. AudioState is the behaviour of an
// animator state: entering plays its event through the animator object's AnimationSound,
// leaving stops it. AudioPlayableAsset is a timeline clip whose playable, AnimationAudio,
// plays an event when the clip starts and may stop it (and play a closing event) when the
// playable is destroyed. The animator calls AudioState as a behaviour of the states that carry
// it; the timeline player makes AnimationAudio for the clips of AudioPlayableAsset.
#include <memory>
#include <string>
#include <string_view>

#include "audio/AudioGameObject.h"
#include "audio/SoundParam.h"
#include "engine/anim/PlayableAsset.h"
#include "engine/anim/StateMachineBehaviour.h"

namespace dh {

class AnimationSound : public AudioGameObject {
  public:
    static constexpr int32_t StopTransitionMs = 300;

    bool PlayerControl = false;

    void PlaySound(const std::string& eventName);
    void StopSound(const std::string& eventName);
    void Play(const AudioEventPC& events);
    void Stop(const AudioEventPC& events);

  protected:
    bool OnMessage(std::string_view method, std::string_view argument) override;

  private:
    const std::string& NameFor(const std::string& eventName);
};

class AudioState : public engine::StateMachineBehaviour {
  public:
    std::string audioEvent;

    void OnStateEnter(engine::Animator& animator,
                      const engine::AnimatorState& state) const override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorState& state) const override;
};

class AnimationAudio : public engine::PlayableBehaviour {
  public:
    AudioEventPC playEvent;
    AudioEventPC stopEvent;
    engine::Ref<AnimationSound> animationSound;
    bool Stop = false;

    // Finds the owner's AnimationSound (adding one with `isUpdatePosition` when it has none).
    void init(const AudioEventPC& play, const AudioEventPC& stop, engine::GameObject& owner,
              bool stopOnDestroy, bool isUpdatePosition, bool playerControl);
    // The clip starts playing.
    void OnBehaviourPlay() override;
    void OnPlayableDestroy() override;
};

class AudioPlayableAsset : public engine::PlayableAsset {
  public:
    AudioEventPC playEvent;
    AudioEventPC stopEvent;
    bool Stop = false;
    bool IsUpdatePosition = true;

    std::unique_ptr<engine::PlayableBehaviour> CreatePlayable(
        engine::GameObject& owner) const override;
};

}  // namespace dh
