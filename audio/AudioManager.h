#pragma once
// The audio system's entry point: plays named sound events for emitter objects through a pool
// of voices, switches exclusive states, applies the music, sound and voice volume groups with
// their persisted settings and mute switches, keeps the volume offsets of active extra handles
// and runs end-of-sound callbacks. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioSourceContainerItem.h"
#include "config/SoundVocabulary.h"
#include "engine/content/ContentAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace dh {

using EventCallback = std::function<void()>;

class AudioManager {
  public:
    static constexpr const char* PlayerCtrlSuffix = "_PC";
    static constexpr uint32_t INVALID_PLAYING_ID = 0;
    static constexpr int32_t MAX_PLAYING_CLIP_LIMIT = 20;
    static constexpr float minVolume = 0;
    static constexpr float maxVolume = 100;
    static constexpr const char* GlobalAudioTemplate = "Perfab/Audio/GlobalAudioObject.prefab";
    static constexpr const char* VoiceTemplate = "Perfab/Audio/AudioSourceContainerItem.prefab";

    static AudioManager& Instance();
    // The component types of the audio templates ("AudioSource", "AudioSourceContainerItem",
    // "GlobalSoundObj") and the sound trigger components.
    static void RegisterComponents();

    engine::GameObject* GlobalSoundObject = nullptr;
    std::map<std::string, std::string, std::less<>> EventSuffixCache;
    bool isInited = false;
    std::vector<AudioSourceContainerItem*> AllAudioSourceContainerItemList;
    std::vector<int32_t> ActiveItemIndexList;
    std::deque<int32_t> InactiveItemIndexQueue;
    std::map<uint32_t, EventCallback> SoundEndCallabackListenerDic;
    std::map<int64_t, std::vector<int32_t>> ObjIncludeItemIndexsDic;
    std::map<uint32_t, std::vector<int32_t>> PlayingIdIncludeItemIndexsDic;
    std::map<SoundGroupType, float> SoundGroupVolumeDic;
    std::map<int32_t, float> ExtraHandleVolumeDic;
    nlohmann::json audioContainerItemObj;

    engine::Routine Init();
    bool IsInitialized() const { return isInited; }
    void LoadAudioPrefs();

    uint32_t PlaySound(std::string_view eventName);
    uint32_t PlaySound(std::string_view eventName, engine::GameObject* gameObj);
    uint32_t PlaySound(std::string_view eventName, EventCallback cb);
    void PostEvents(engine::GameObject* obj, const std::vector<std::string>& events);
    void StopSound(std::string_view eventName, int32_t transitionDuration);
    void StopSound(std::string_view eventName, engine::GameObject* gameObj,
                   int32_t transitionDuration);
    void StopSoundByPlayingId(uint32_t playingId, int32_t transitionDuration);
    void StopAll(engine::GameObject* gameObj);
    void StopAll();
    void PauseAll();
    void UnPauseAll();
    void SetState(std::string_view stateGroup, std::string_view state);

    void SetSoundVolume(float v) { SetGroupVolume(SoundGroupType::Sound, v); }
    void SetVoiceVolume(float v) { SetGroupVolume(SoundGroupType::Voice, v); }
    void SetMusicVolume(float v) { SetGroupVolume(SoundGroupType::Music, v); }
    void SetGroupVolumeValue(SoundGroupType groupType, float volume) {
        SoundGroupVolumeDic[groupType] = volume;
    }
    float GetGroupVolumeValue(SoundGroupType groupType) const;
    void MuteSoundGroup(SoundGroupType groupType, bool isMute);
    bool IsGroupMuted(SoundGroupType groupType) const;
    // The volume (0 to 1) a voice of that group and clip type starts with for a clip volume
    // of `curValue` (0 to 100).
    float ConvertSoundVolumeValue(SoundGroupType groupType, int32_t clipTypeValue,
                                  float curValue) const;
    void SetExtraHandleVolumeCache(int32_t key, float value);
    bool TrySetSoundVolumeByPlayingId(uint32_t playingId, float volume, float transitionDuration,
                                      float fadeStartVolume);
    bool TrySetSoundPitchByPlayingId(uint32_t playingId, float pitch, float transitionDuration);
    const std::string& GetEventNameWithSuffix(const std::string& eventName);

    void Refresh();
    AudioSourceContainerItem* SpawnAudioSourceContainerItem(uint32_t playingId, int64_t instanceId,
                                                            int32_t eventType,
                                                            const SoundAudioClipData* clipData,
                                                            const SoundGroupData* groupData);
    void RecycleAudioSourceContainerItem(AudioSourceContainerItem* item);
    void OnSoundEndCallback(AudioSourceContainerItem* item, bool isInvokeCallBack);
    void AddCallbackToListenerDic(uint32_t playingId, EventCallback callback);
    // Runs `callback` once when the last voice of the playing id ends, however it ends (also
    // when the end is a sequence's transition end, which fires no end callback).
    void AddEndOfVoicesCallback(uint32_t playingId, EventCallback callback);

    int32_t GetCurPlayingClipCount() const {
        return static_cast<int32_t>(ActiveItemIndexList.size());
    }
    const std::vector<int32_t>& GetActiveItemIndexList() const { return ActiveItemIndexList; }
    AudioSourceContainerItem* GetAudiosourceContrainerItem(int32_t itemIndex) const;
    const std::vector<int32_t>* GetPlayingIDIncludeItemIndexList(uint32_t playingId) const;
    const std::vector<int32_t>* GetObjIncludeItemIndexList(int64_t instanceId) const;
    std::vector<AudioSourceContainerItem*> GetPlayingAudioItemListByGroupType(
        int32_t groupType, uint32_t excludePlayingId) const;
    std::vector<AudioSourceContainerItem*> GetPlayingAudioItemListByClipType(
        int32_t groupType, int32_t clipTypeValue, uint32_t excludePlayingId) const;
    std::vector<AudioSourceContainerItem*> GetPlayingAudioItemListByPlayingId(
        uint32_t playingId) const;
    void TryExcuteExtraHandle(uint32_t playingId);

    // Where new playing ids come from: 32 random bits (by default the first four bytes,
    // little-endian, of a random UUID). Draws that give 0 or an id in use are drawn again.
    void SetPlayingIdSource(std::function<uint32_t()> source) {
        playingIdSource_ = std::move(source);
    }

  private:
    uint32_t PlaySoundImp(int32_t eventType, std::string_view eventTypeValue, int32_t groupId,
                          engine::GameObject* gameObj, AudioSourceContainerItem*& audioItem,
                          uint32_t assignPlayingId);
    uint32_t NewPlayingId();
    void SetGroupVolume(SoundGroupType groupType, float v);
    std::vector<AudioSourceContainerItem*> ActiveItemsWhere(
        const std::function<bool(const AudioSourceContainerItem&)>& match) const;
    engine::GameObject* CreateGlobalSoundObject(std::shared_ptr<engine::JsonAsset> tpl);
    AudioSourceContainerItem* CreateVoice();

    std::map<SoundGroupType, bool> muted_;
    std::map<uint32_t, EventCallback> endOfVoicesCallbacks_;
    std::function<uint32_t()> playingIdSource_;
};

}  // namespace dh
