#pragma once
// The audio system's helpers: table lookups, clip selection with the priority filter, asset
// loading by address, the volume-offset keys and the system's own log (tag "Audio").
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/SoundAudioClipConfig.h"
#include "config/SoundEventConfig.h"
#include "config/SoundExtraHandleConfig.h"
#include "config/SoundGroupConfig.h"
#include "config/SoundStateConfig.h"
#include "content/AssetBundleManager.h"
#include "core/CoroutineManager.h"
#include "engine/core/Routine.h"

namespace dh {

class AudioUtility {
  public:
    static AudioUtility& Instance();

    // Lookups; a missing entry is reported by the table reader and gives null.
    SoundEventData* GetEventConfigData(std::string_view eventName) const;
    SoundAudioClipData* GetClipConfigData(int32_t clipId) const;
    SoundGroupData* GetGroupConfigData(int32_t groupId) const;
    SoundStateData* GetStateConfigData(std::string_view stateName) const;
    const std::vector<SoundStateData*>* GetStateConfigDataList(
        std::string_view stateGroupName) const;
    SoundExtraHandleData* GetExtraHandleConfigData(int32_t handleId) const;

    // The clip ids a group plays for a handle type and its value text (see the event table),
    // trimmed by the priority filter to the voices left in the budget.
    std::vector<int32_t> GetCurAudioClipIdList(int32_t eventType, std::string_view eventTypeValue,
                                               const SoundGroupData& groupData);
    // Keeps at most `limitReturnListCount` clips; later clips replace kept ones of strictly
    // lower priority.
    std::vector<int32_t> FilterClipIdListByPriority(const std::vector<int32_t>& allList,
                                                    int32_t limitReturnListCount) const;

    // One key gives that key; two give first × 100 + second.
    static int32_t GetExtraHandleCacheKey(std::initializer_list<int32_t> keys);
    static float ConvertSettingVolumeToApplyVolume(float volume) { return volume * 0.01f; }
    // Removes the first occurrence of `itemIndex` from the key's list, and the key when the
    // list empties.
    template <class Key>
    static void RemoveCacheDicItemIndex(std::map<Key, std::vector<int32_t>>& dic, const Key& key,
                                        int32_t itemIndex);

    // Loads the asset at `assetPath` by address and calls `finishCb` with it, or with null when
    // it did not load or is not a T.
    template <class T>
    engine::Routine CoLoadAssetAsync(std::function<void(std::shared_ptr<T>)> finishCb,
                                     std::string assetPath);
    template <class T>
    void LoadAssetAsync(std::function<void(std::shared_ptr<T>)> finishCb, std::string assetPath) {
        CoroutineManager::StartCoroutine(
            CoLoadAssetAsync<T>(std::move(finishCb), std::move(assetPath)));
    }

    // The engine log at info (wrapped in a green colour tag), warning and error level.
    static void Log(std::string_view msg);
    static void LogWarning(std::string_view msg);
    static void LogError(std::string_view msg);

  private:
    int32_t RandomIndex(size_t count);

    std::mt19937 random_{std::random_device{}()};
};

template <class Key>
void AudioUtility::RemoveCacheDicItemIndex(std::map<Key, std::vector<int32_t>>& dic, const Key& key,
                                           int32_t itemIndex) {
    auto it = dic.find(key);
    if (it == dic.end()) return;
    auto& list = it->second;
    if (auto pos = std::find(list.begin(), list.end(), itemIndex); pos != list.end())
        list.erase(pos);
    if (list.empty()) dic.erase(it);
}

template <class T>
engine::Routine AudioUtility::CoLoadAssetAsync(std::function<void(std::shared_ptr<T>)> finishCb,
                                               std::string assetPath) {
    BaseAssetAsyncLoader* loader =
        AssetBundleManager::Instance()->LoadAssetAsync(assetPath, "Object", 0, true);
    co_await loader->Await();
    std::shared_ptr<T> asset = std::dynamic_pointer_cast<T>(loader->asset);
    loader->Dispose();
    if (finishCb) finishCb(std::move(asset));
}

}  // namespace dh
