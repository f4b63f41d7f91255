/*
 * Runs one pooled voice from spawn to its return. Init stores the clip and group data and starts a
 * load, whose callback sets the clip and calls Play. Play starts the source directly or through a
 * delay and fade-in routine, and may schedule the next clip of a sequence. Stop and the automatic
 * fade-out share one stop routine. State lives in flag bits plus a handle for each kind of
 * routine; Refresh has to be called repeatedly, as it reads them to notice the end and report it
 * to the manager.
 */
#include "audio/AudioSourceContainerItem.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "audio/AudioUtility.h"
#include "config/SoundVocabulary.h"
#include "core/CoroutineManager.h"
#include "engine/core/Engine.h"

namespace dh {

namespace {

float FrameDelta() {
    return engine::Engine::Current().GetTime().deltaTime;
}

// Clears the handle itself because a stopped routine never reaches its own last lines, where it
// would have done so. An empty handle is accepted.
void Cancel(engine::RoutineHandle& handle) {
    if (handle.IsRunning()) CoroutineManager::StopCoroutine(handle);
    handle = {};
}

}  // namespace

// The other methods use audioSource without a check, so this must have run before Init.
void AudioSourceContainerItem::Awake() {
    audioSource = GetGameObject().GetComponent<engine::AudioSource>();
    if (!audioSource) audioSource = GetGameObject().AddComponent<engine::AudioSource>();
}

// Each state is one bit, its enum value being the bit position (value 3 is bit 8), so several can
// hold at once, such as Playing together with Pause.
void AudioSourceContainerItem::SetPlayState(AudioPlayState state, bool isTrue) {
    const int32_t bit = 1 << static_cast<int32_t>(state);
    audioPlayStateValue = isTrue ? (audioPlayStateValue | bit) : (audioPlayStateValue & ~bit);
}

void AudioSourceContainerItem::Init(int32_t itemIndex, uint32_t playingId,
                                    int64_t emitterInstanceId, int32_t eventHandleType,
                                    const SoundAudioClipData* data,
                                    const SoundGroupData* groupData) {
    curPlayingId = playingId;
    curItemIndex = itemIndex;
    curClipData = data;
    curGroupData = groupData;
    sourceObjInstanceId = emitterInstanceId;
    curEventHandleType = eventHandleType;
    // Reads curClipData, so it has to come after the assignments above.
    targetVolume = GetInitVolume();
    targetPitch = data->Pitch;
    audioSource->SetClip(nullptr);
    audioSource->SetPitch(data->Pitch);
    audioSource->SetLoop(data->IsLoop);
    // Silent until Play or its fade-in raises the volume to targetVolume.
    audioSource->SetVolume(0);
    audioSource->SetMute(false);
    SetPlayState(AudioPlayState::Init, true);

    // Identifies this spawn. The load may finish after the voice has ended or been given to
    // another playing; the number has then moved on and the callback drops its result.
    const uint64_t serial = ++spawnSerial_;
    const std::string address = "Audio/" + std::string(data->AssetsName) + ".mp3";
    AudioUtility::Instance().LoadAssetAsync<engine::AudioClipAsset>(
        [this, serial, address](std::shared_ptr<engine::AudioClipAsset> asset) {
            if (serial != spawnSerial_) return;
            engine::AudioClipPtr clip;
            std::string error;
            if (!asset)
                AudioUtility::LogError("AudioSourceContainerItem, clip not loaded: " + address);
            else if (!(clip = engine::AudioClip::FromAsset(*asset, error)))
                AudioUtility::LogError("AudioSourceContainerItem, " + error);
            OnClipLoaded(std::move(clip));
        },
        address);
}

void AudioSourceContainerItem::OnClipLoaded(engine::AudioClipPtr clip) {
    // Set even when the load failed or the voice was stopped meanwhile, because Refresh ignores a
    // voice without this flag and would never end it.
    SetPlayState(AudioPlayState::LoadFinish, true);
    // A clip that did not load leaves the source silent; the next end check ends the voice.
    if (IsTargetPlayState(AudioPlayState::Stoping) || IsTargetPlayState(AudioPlayState::Stop) ||
        !clip)
        return;
    audioSource->SetClip(clip);
    Play();
    // A 10 s clip with a 2 s fade gets the mark 8. Refresh acts on positive marks only, so a clip
    // no longer than its fade plays to its end without one.
    if (!curClipData->IsLoop && curClipData->FadeOutTime > 0)
        fadeOutBegainTime = static_cast<float>(clip->Length()) - curClipData->FadeOutTime;
}

// Clip data holds the volume as a fraction while the manager expects 0 to 100, so 0.8 is passed as
// 80.
float AudioSourceContainerItem::GetInitVolume() const {
    return AudioManager::Instance().ConvertSoundVolumeValue(
        static_cast<SoundGroupType>(CurGroupType()), CurClipTypeValue(),
        curClipData->Volume * 100.f);
}

// Needs clip data. A pending start, stop or fade-out is dropped, but a running fade-in is kept and
// the start routine waits for it. A paused voice gets its volume without being started.
void AudioSourceContainerItem::Play() {
    Cancel(startPlayCo);
    Cancel(stopPlayCo);
    Cancel(fadeOutCo);
    if (!fadeInCo.IsRunning() && curClipData->DelayTime <= 0 && curClipData->FadeInTime <= 0) {
        if (!IsTargetPlayState(AudioPlayState::Pause)) {
            audioSource->Play();
            SetPlayState(AudioPlayState::Playing, true);
        }
        audioSource->SetVolume(targetVolume);
        isTranstionControlEnd = TryStartTransitionProgram();
        return;
    }
    startPlayCo = CoroutineManager::StartCoroutine(
        StartPlayRoutine(curClipData->DelayTime, curClipData->FadeInTime));
}

// Plays after the delay, then brings up the volume, and only then looks for a following clip. The
// pause flag is tested after the wait, so a pause set in the meantime counts.
engine::Routine AudioSourceContainerItem::StartPlayRoutine(float delay, float fadeTime) {
    if (delay > 0) co_await engine::Wait::Seconds(delay);
    if (!IsTargetPlayState(AudioPlayState::Pause)) {
        audioSource->Play();
        SetPlayState(AudioPlayState::Playing, true);
    }
    if (fadeInCo.IsRunning()) {
        co_await engine::Wait::For(fadeInCo);
    } else if (fadeTime > 0) {
        fadeInCo = CoroutineManager::StartCoroutine(VolumeFadeIn(fadeTime, 0));
        co_await engine::Wait::For(fadeInCo);
    } else {
        audioSource->SetVolume(targetVolume);
    }
    startPlayCo = {};
    isTranstionControlEnd = TryStartTransitionProgram();
}

// The result goes into isTranstionControlEnd: true makes Refresh end the voice without the end
// callback, because the sequence goes on. With ids 3, 7, 9 and current clip 7, clip 9 is scheduled
// and the result is true; for clip 9 it is false, so the last voice does call back. Ids without
// config data are skipped.
bool AudioSourceContainerItem::TryStartTransitionProgram() {
    if (curEventHandleType != static_cast<int32_t>(SoundEventHandleType::Sequence) || !curGroupData)
        return false;
    const CellList<int32_t> ids = curGroupData->AudioClipsIds;
    const auto current = std::find(ids.begin(), ids.end(), curClipData->ClipID);
    if (current == ids.end()) return true;
    if (current + 1 == ids.end()) return false;
    for (auto it = current + 1; it != ids.end(); ++it) {
        if (const SoundAudioClipData* next = AudioUtility::Instance().GetClipConfigData(*it)) {
            Cancel(transitCo);
            transitCo = CoroutineManager::StartCoroutine(TransitionRoutine(next));
            break;
        }
    }
    return true;
}

engine::Routine AudioSourceContainerItem::TransitionRoutine(const SoundAudioClipData* next) {
    const double length = audioSource->Clip() ? audioSource->Clip()->Length() : 0.0;
    // For a 10 s clip with a 1 s fade-out, a next clip that is 0.5 s early and a 0.02 s frame, the
    // wait is 8.48 s.
    const float wait = static_cast<float>(length) - FrameDelta() - curClipData->FadeOutTime -
                       (next->EarlyTime > 0 ? next->EarlyTime : 0.f);
    co_await engine::Wait::Seconds(wait);
    // Passes on the same playing id, so the following clip belongs to the same playing as this
    // one.
    AudioManager::Instance().SpawnAudioSourceContainerItem(curPlayingId, sourceObjInstanceId,
                                                           curEventHandleType, next, curGroupData);
    transitCo = {};
}

// Takes milliseconds; 0 means the clip's own fade-out time, and if that is 0 too the source stops
// at once. The voice is not recycled here, which is left to Refresh.
void AudioSourceContainerItem::Stop(int32_t transitionDuration) {
    // Without this the next clip of a sequence would still start after the stop.
    Cancel(transitCo);
    // Set before anything else can return, so that a clip still loading is not started when it
    // arrives.
    SetPlayState(AudioPlayState::Stoping, true);
    if (transitionDuration == 0 && curClipData && curClipData->FadeOutTime == 0) {
        Cancel(fadeOutCo);
        SetPlayState(AudioPlayState::Stop, true);
        audioSource->Stop();
        return;
    }
    // A stop already fading goes on as it is: neither restarted nor cut short.
    if (stopPlayCo.IsRunning()) return;
    Cancel(fadeOutCo);
    const float fadeTime = transitionDuration != 0 ? static_cast<float>(transitionDuration) * 0.001f
                                                   : (curClipData ? curClipData->FadeOutTime : 0.f);
    StartStopRoutine(fadeTime);
}

void AudioSourceContainerItem::StartStopRoutine(float fadeTime) {
    stopPlayCo = CoroutineManager::StartCoroutine(StopPlayRoutine(fadeTime));
}

// A source that is not playing, for example in its start delay, skips the fade. The Stop flag
// comes last and tells Refresh to end the voice.
engine::Routine AudioSourceContainerItem::StopPlayRoutine(float fadeTime) {
    if (audioSource->IsPlaying()) {
        fadeOutCo =
            CoroutineManager::StartCoroutine(VolumeFadeOut(fadeTime, 0, audioSource->Volume()));
        co_await engine::Wait::For(fadeOutCo);
    }
    audioSource->Stop();
    stopPlayCo = {};
    SetPlayState(AudioPlayState::Stop, true);
}

void AudioSourceContainerItem::Pause() {
    if (!audioSource->IsPlaying()) return;
    // Keeps Refresh from taking the silent source for a finished one.
    SetPlayState(AudioPlayState::Pause, true);
    audioSource->Pause();
}

void AudioSourceContainerItem::UnPause() {
    if (IsTargetPlayState(AudioPlayState::Playing))
        audioSource->UnPause();
    else
        audioSource->Play();
    SetPlayState(AudioPlayState::Pause, false);
}

// Goes through the full start again, with delay, fade-in and scheduling of the next clip.
void AudioSourceContainerItem::Restart() {
    audioSource->SetTimeSamples(0);
    Play();
}

// A negative fadeStartVolume means fading from the current volume.
void AudioSourceContainerItem::SetVolume(float volume, float fadeDuration, float fadeStartVolume) {
    targetVolume = volume;
    const float start = fadeStartVolume < 0 ? audioSource->Volume() : fadeStartVolume;
    // A running start or stop keeps control of the source. The new target is only recorded, and
    // the start routine reads it from targetVolume.
    if (startPlayCo.IsRunning() || stopPlayCo.IsRunning()) return;
    if (fadeDuration <= 0) {
        audioSource->SetVolume(volume);
        return;
    }
    Cancel(fadeInCo);
    Cancel(fadeOutCo);
    if (start < volume)
        fadeInCo = CoroutineManager::StartCoroutine(VolumeFadeIn(fadeDuration, start));
    else
        fadeOutCo = CoroutineManager::StartCoroutine(VolumeFadeOut(fadeDuration, volume, start));
}

// `fadeTime` must be positive, which the callers check. The step is fixed at the start while
// targetVolume is read anew each frame. From 0 to 0.8 in 2 s with 0.02 s frames, each frame adds
// 0.008.
engine::Routine AudioSourceContainerItem::VolumeFadeIn(float fadeTime, float start) {
    audioSource->SetVolume(start);
    const float step = targetVolume - start;
    if (step <= 0) {
        audioSource->SetVolume(targetVolume);
    } else {
        for (;;) {
            co_await engine::Wait::EndOfFrame();
            if (audioSource->Volume() >= targetVolume) break;
            audioSource->SetVolume(audioSource->Volume() + step * FrameDelta() / fadeTime);
        }
    }
    fadeInCo = {};
}

// A negative `start` stands for the current volume. Unlike the fade-in it accepts a fade time of
// 0, which a stop may pass, and jumps to the target. From 0.6 to 0.2 in 1 s with 0.02 s frames,
// each frame takes off 0.008.
engine::Routine AudioSourceContainerItem::VolumeFadeOut(float fadeTime, float target, float start) {
    if (start < 0)
        start = audioSource->Volume();
    else
        audioSource->SetVolume(start);
    if (start > 0) {
        if (fadeTime <= 0 || start - target <= 0) {
            audioSource->SetVolume(target);
        } else {
            for (;;) {
                co_await engine::Wait::EndOfFrame();
                if (audioSource->Volume() <= target) break;
                audioSource->SetVolume(audioSource->Volume() -
                                       (start - target) * FrameDelta() / fadeTime);
            }
        }
    }
    fadeOutCo = {};
}

// Works like SetVolume, except that a running start or stop does not hold it back. The pitch
// routines divide by the fade time, so they are started only for positive ones.
void AudioSourceContainerItem::SetPitch(float pitch, float fadeDuration) {
    targetPitch = pitch;
    if (fadeDuration <= 0) {
        audioSource->SetPitch(pitch);
        return;
    }
    Cancel(fadeInCoPitch);
    Cancel(fadeOutCoPitch);
    const float current = audioSource->Pitch();
    if (current < pitch)
        fadeInCoPitch = CoroutineManager::StartCoroutine(PitchFadeIn(fadeDuration, current));
    else
        fadeOutCoPitch =
            CoroutineManager::StartCoroutine(PitchFadeOut(fadeDuration, pitch, current));
}

engine::Routine AudioSourceContainerItem::PitchFadeIn(float fadeTime, float start) {
    audioSource->SetPitch(start);
    const float step = targetPitch - start;
    if (step <= 0) {
        audioSource->SetPitch(targetPitch);
    } else {
        for (;;) {
            co_await engine::Wait::EndOfFrame();
            if (audioSource->Pitch() >= targetPitch) break;
            audioSource->SetPitch(audioSource->Pitch() + step * FrameDelta() / fadeTime);
        }
    }
    fadeInCoPitch = {};
}

engine::Routine AudioSourceContainerItem::PitchFadeOut(float fadeTime, float target, float start) {
    audioSource->SetPitch(start);
    if (start > 0) {
        if (start - target <= 0) {
            audioSource->SetPitch(target);
        } else {
            for (;;) {
                co_await engine::Wait::EndOfFrame();
                if (audioSource->Pitch() <= target) break;
                audioSource->SetPitch(audioSource->Pitch() -
                                      (start - target) * FrameDelta() / fadeTime);
            }
        }
    }
    fadeOutCoPitch = {};
}

// Shifts the current target, not the audible volume, so a fade in progress does not distort the
// sum: 0.8 with -0.3 gives 0.5. The floor is 0.
void AudioSourceContainerItem::SetExtraHandelVolume(float diffValue, float fadeDuration) {
    targetVolume = std::max(targetVolume + diffValue, 0.f);
    SetVolume(targetVolume, fadeDuration, -1);
}

// Computes the volume afresh and does not add the offset back. A target of 0.2 lowered by 0.5 was
// cut to 0, and adding 0.5 would give 0.5 where 0.2 is due.
void AudioSourceContainerItem::ResetVolume(float fadeDuration) {
    targetVolume = GetInitVolume();
    SetVolume(targetVolume, fadeDuration, -1);
}

void AudioSourceContainerItem::Mute(bool isMute) {
    audioSource->SetMute(isMute);
}

// Checks for the end first, then for the automatic fade-out. Until the load has reported back
// nothing is judged, so even a stopped voice stays active that long.
void AudioSourceContainerItem::Refresh() {
    if (!IsTargetPlayState(AudioPlayState::LoadFinish)) return;
    // A voice still waiting out its start delay is not silent by accident: spare it.
    const bool inStartDelay = startPlayCo.IsRunning() &&
                              !IsTargetPlayState(AudioPlayState::Playing) &&
                              !IsTargetPlayState(AudioPlayState::Stop);
    // The Stop flag lifts this exception, so a voice stopped during its delay still ends.
    if (inStartDelay) return;
    if ((!IsTargetPlayState(AudioPlayState::Pause) && !audioSource->IsPlaying()) ||
        IsTargetPlayState(AudioPlayState::Stop)) {
        OnPlayEnd(!isTranstionControlEnd);
        // The voice may already be cleared for reuse here, so its clip data must not be read any
        // more.
        return;
    }
    // Keeps the automatic fade-out from starting a second stop routine beside a running one.
    if (stopPlayCo.IsRunning()) return;
    if (fadeOutBegainTime > 0 && audioSource->Time() >= fadeOutBegainTime) {
        SetPlayState(AudioPlayState::Stoping, true);
        StartStopRoutine(curClipData->FadeOutTime);
    } else if (audioSource->Clip() && audioSource->Time() >= audioSource->Clip()->Length()) {
        SetPlayState(AudioPlayState::Stop, true);
    }
}

// A new routine handle has to be added to this list, or its routine would outlive the playing.
void AudioSourceContainerItem::CancelAllRoutines() {
    for (engine::RoutineHandle* h : {&startPlayCo, &stopPlayCo, &transitCo, &fadeInCo, &fadeOutCo,
                                     &fadeInCoPitch, &fadeOutCoPitch})
        Cancel(*h);
}

void AudioSourceContainerItem::OnPlayEnd(bool isInvokeCallBack) {
    audioPlayStateValue = 0;
    // Nothing of this playing may act on the voice once it is back in the pool.
    CancelAllRoutines();
    // Makes a load still under way drop its result. The playing id and item index are left in
    // place for the manager's end handling.
    ++spawnSerial_;
    AudioManager::Instance().OnSoundEndCallback(this, isInvokeCallBack);
}

void AudioSourceContainerItem::ClearPlayingData() {
    audioSource->Stop();
    audioSource->SetClip(nullptr);
    sourceObjInstanceId = 0;
    curClipData = nullptr;
    curGroupData = nullptr;
    eventName.clear();
    targetVolume = 0;
    curPlayingId = 0;
    curItemIndex = -1;
    // Init does not reset this mark or the flag below, so stale values would fade the next clip
    // early or hold back its end callback.
    fadeOutBegainTime = 0;
    isTranstionControlEnd = false;
}

}  // namespace dh
