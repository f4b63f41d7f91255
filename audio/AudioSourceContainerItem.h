#pragma once
// One pooled voice: plays one clip of the clip table for one playing id. Loads its clip by
// address, starts it after the clip's delay with its fade-in, fades and stops it, chains the
// next clip of a sequence, checks every frame whether it has ended and then hands itself back
// to the manager's pool. All timing runs in routines of the shared runner, so it goes on while
// the voice's object is inactive; a voice cancels every routine of its own when it ends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/SoundAudioClipConfig.h"
#include "config/SoundGroupConfig.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace dh {

// Voice state bits: each value is a bit position (bit = 1 << value).
enum class AudioPlayState : int32_t {
    Uninit = 0,
    Init = 1,
    LoadFinish = 2,
    Playing = 3,
    Pause = 4,
    Stoping = 5,
    Stop = 6
};

class AudioSourceContainerItem : public engine::Component {
  public:
    uint32_t curPlayingId = 0;
    int32_t curItemIndex = -1;
    const SoundAudioClipData* curClipData = nullptr;
    const SoundGroupData* curGroupData = nullptr;
    int32_t curEventHandleType = 0;
    int32_t audioPlayStateValue = 0;
    engine::AudioSource* audioSource = nullptr;
    int64_t sourceObjInstanceId = 0;
    std::string eventName;
    float targetVolume = 0;
    float targetPitch = 0;
    engine::RoutineHandle startPlayCo, stopPlayCo, transitCo, fadeInCo, fadeOutCo, fadeInCoPitch,
        fadeOutCoPitch;
    bool isTranstionControlEnd = false;
    float fadeOutBegainTime = 0;

    int64_t SourceObjInstanceId() const { return sourceObjInstanceId; }
    uint32_t CurPlayingId() const { return curPlayingId; }
    int32_t CurItemIndex() const { return curItemIndex; }
    int32_t CurClipId() const { return curClipData ? curClipData->ClipID : -1; }
    int32_t CurClipTypeValue() const { return curClipData ? curClipData->ClipTypeValue : -1; }
    std::string CurAssetName() const {
        return curClipData ? std::string(curClipData->AssetsName) : std::string();
    }
    const std::optional<CellList<int32_t>>* CurExtraHandleIds() const {
        return curClipData ? &curClipData->ExtraHandleIds : nullptr;
    }
    int32_t CurGroupType() const { return curGroupData ? curGroupData->GroupType : 0; }
    int32_t CurGroupId() const { return curGroupData ? curGroupData->GroupID : 0; }
    int32_t CurEventHandleType() const { return curEventHandleType; }

    bool IsTargetPlayState(AudioPlayState state) const {
        return (audioPlayStateValue & (1 << static_cast<int32_t>(state))) != 0;
    }
    void SetPlayState(AudioPlayState state, bool isTrue);

    void Init(int32_t itemIndex, uint32_t playingId, int64_t sourceObjInstanceId,
              int32_t eventHandleType, const SoundAudioClipData* data,
              const SoundGroupData* groupData);
    float GetInitVolume() const;
    void Play();
    // Milliseconds; 0 uses the clip's own fade-out time.
    void Stop(int32_t transitionDuration);
    void Pause();
    void UnPause();
    void Restart();
    // A negative start volume fades from the current volume.
    void SetVolume(float volume, float fadeDuration, float fadeStartVolume);
    void SetPitch(float pitch, float fadeDuration);
    void SetExtraHandelVolume(float diffValue, float fadeDuration);
    void ResetVolume(float fadeDuration);
    void Mute(bool isMute);
    void SetEventName(std::string name) { eventName = std::move(name); }

    bool CheckIsTargetSourceObj(int64_t instanceId) const {
        return sourceObjInstanceId == instanceId;
    }
    bool CheckIsTargetPlayingId(uint32_t playingId) const { return curPlayingId == playingId; }
    bool CheckIsTargetGroupId(int32_t groupId) const { return CurGroupId() == groupId; }
    bool CheckIsTargetEvent(std::string_view name) const {
        return !eventName.empty() && eventName == name;
    }

    // The per-frame end check.
    void Refresh();
    void OnPlayEnd(bool isInvokeCallBack);
    // Forgets the playing (the manager calls it when it takes the voice back, before any end
    // callback runs, so a callback may reuse the voice at once).
    void ClearPlayingData();
    // Starts the chaining to the next clip of a sequence; true when this voice's end is
    // followed by another clip (or its clip is not in its group's list).
    bool TryStartTransitionProgram();

  protected:
    void Awake() override;

  private:
    void OnClipLoaded(engine::AudioClipPtr clip);
    engine::Routine StartPlayRoutine(float delay, float fadeTime);
    engine::Routine StopPlayRoutine(float fadeTime);
    engine::Routine TransitionRoutine(const SoundAudioClipData* next);
    engine::Routine VolumeFadeIn(float fadeTime, float start);
    engine::Routine VolumeFadeOut(float fadeTime, float target, float start);
    engine::Routine PitchFadeIn(float fadeTime, float start);
    engine::Routine PitchFadeOut(float fadeTime, float target, float start);
    void StartStopRoutine(float fadeTime);
    void CancelAllRoutines();
    // Spawns of this voice so far; a clip that arrives for an earlier spawn is ignored.
    uint64_t spawnSerial_ = 0;
};

}  // namespace dh
