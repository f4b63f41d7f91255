/*
 * Forwards static calls to the one AudioManager and keeps no state of its own. A few calls adapt
 * their arguments on the way: the group switches are inverted into mute flags, StopSound adds a
 * fixed fade, and SetState drops empty names.
 */
#pragma once
// The static facade over the audio manager that scripts and settings screens call.
#include <cstdint>
#include <string>
#include <string_view>

#include "audio/AudioManager.h"

namespace dh {

class AudioCtrl {
  public:
    // true: the group is audible.
    static void SoundCtrl(bool soundCtrl) {
        AudioManager::Instance().MuteSoundGroup(SoundGroupType::Sound, !soundCtrl);
    }
    static void VoiceCtrl(bool voiceCtrl) {
        AudioManager::Instance().MuteSoundGroup(SoundGroupType::Voice, !voiceCtrl);
    }
    static void MusicCtrl(bool musicCtrl) {
        AudioManager::Instance().MuteSoundGroup(SoundGroupType::Music, !musicCtrl);
    }
    // The group volumes use the manager's scale, on which LoadAudioPrefs passes a stored 0.5 as
    // 50.
    static void SetSoundVolume(float volume) { AudioManager::Instance().SetSoundVolume(volume); }
    static void SetVoiceVolume(float volume) { AudioManager::Instance().SetVoiceVolume(volume); }
    static void SetMusicVolume(float volume) { AudioManager::Instance().SetMusicVolume(volume); }
    // Plays for the global sound object and drops the playing id; the overload with a callback
    // returns it.
    static void PlaySound(std::string_view eventName) {
        AudioManager::Instance().PlaySound(eventName);
    }
    // The callback runs once at once when nothing plays.
    static uint32_t PlaySound(std::string_view eventName, EventCallback cb) {
        return AudioManager::Instance().PlaySound(eventName, std::move(cb));
    }
    // Reaches just the voices of the global sound object, with a transition of 300; the same event
    // started for another emitter plays on.
    static void StopSound(std::string_view eventName) {
        AudioManager::Instance().StopSound(eventName, 300);
    }
    static void StopAll() { AudioManager::Instance().StopAll(); }
    static void StopSoundByPlayingId(uint32_t playingId, int32_t transitionDuration) {
        AudioManager::Instance().StopSoundByPlayingId(playingId, transitionDuration);
    }
    // Here volume is a fraction, unlike in the group setters above: the manager multiplies it by
    // 100, so 0.5 becomes 50. False means that no voice plays under the id.
    static bool TrySetSoundVolumeByPlayingId(uint32_t playingId, float volume,
                                             float transitionDuration, float fadeStartVolume) {
        return AudioManager::Instance().TrySetSoundVolumeByPlayingId(
            playingId, volume, transitionDuration, fadeStartVolume);
    }
    static bool TrySetSoundPitchByPlayingId(uint32_t playingId, float pitch,
                                            float transitionDuration) {
        return AudioManager::Instance().TrySetSoundPitchByPlayingId(playingId, pitch,
                                                                    transitionDuration);
    }
    static void SetState(std::string_view stateGroup, std::string_view state) {
        if (!stateGroup.empty() && !state.empty())
            AudioManager::Instance().SetState(stateGroup, state);
    }
    static void SetVoiceLanguage(std::string_view /*language*/) {}
};

}  // namespace dh
