/*
 * Plays named sound events through a pool of voices. Init loads the templates, builds the global
 * sound object and applies the stored settings before isInited lets PlaySound work. PlaySound
 * resolves an event to groups, PlaySoundImp a group to clips, and each clip gets a voice; the
 * playing id ties the voices of a sound together. A voice is known by its index in the pool list,
 * which the active list, the free queue and the dictionaries by emitter and playing id all hold,
 * so spawning and recycling must update them together. Callbacks wait until the last voice of an
 * id has ended.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <random>
#include <set>

#include "audio/AudioCtrl.h"
#include "audio/AudioPlayExtraHandler.h"
#include "audio/AudioUtility.h"
#include "audio/GlobalSoundObj.h"
#include "audio/SoundTriggerComponents.h"
#include "core/LogUtility.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/platform/Preferences.h"

namespace dh {

namespace {

// The first four bytes, little-endian, of a random (version 4) UUID.
uint32_t RandomUuidPrefix() {
    // Static, so the generator is seeded once and later calls continue the same sequence.
    static std::mt19937_64 random{std::random_device{}()};
    uint8_t uuid[16];
    for (int i = 0; i < 16; i += 8) {
        const uint64_t bits = random();
        for (int b = 0; b < 8; ++b) uuid[i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    // The fixed version and variant bits fall in bytes 6 and 8, so the four bytes returned stay
    // fully random.
    uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0F) | 0x40);
    uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);
    // Bytes 01 02 03 04 give 0x04030201. The cast on the last byte matters: it would otherwise be
    // shifted as a signed int, and a byte of 0x80 or more would reach the sign bit.
    return uuid[0] | uuid[1] << 8 | uuid[2] << 16 | static_cast<uint32_t>(uuid[3]) << 24;
}

std::string IdText(uint32_t id) {
    return std::to_string(id);
}

}  // namespace

// One per engine: a new engine starts with a fresh manager.
AudioManager& AudioManager::Instance() {
    return engine::Services::Current().Get<AudioManager>();
}

void AudioManager::RegisterComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<engine::AudioSource>("AudioSource");
    registry.Register<AudioSourceContainerItem>("AudioSourceContainerItem");
    registry.Register<GlobalSoundObj>("GlobalSoundObj");
    RegisterSoundTriggerComponents();
}

// --- start-up

engine::Routine AudioManager::Init() {
    if (isInited) {
        AudioUtility::LogError(
            "AudioManager shouldn't be initialized multiple times! Please Check the [ "
            "AudioManager.Init()]");
        co_return;
    }
    // The component names have to be registered before the templates below are instantiated.
    RegisterComponents();
    std::shared_ptr<engine::JsonAsset> global;
    co_await AudioUtility::Instance().CoLoadAssetAsync<engine::JsonAsset>(
        [&global](std::shared_ptr<engine::JsonAsset> a) { global = std::move(a); },
        GlobalAudioTemplate);
    // Made before any voice, because CreateVoice uses its transform as the parent and PlaySound
    // falls back to it as the emitter.
    GlobalSoundObject = CreateGlobalSoundObject(global);
    std::shared_ptr<engine::JsonAsset> voice;
    co_await AudioUtility::Instance().CoLoadAssetAsync<engine::JsonAsset>(
        [&voice](std::shared_ptr<engine::JsonAsset> a) { voice = std::move(a); }, VoiceTemplate);
    if (voice) {
        audioContainerItemObj = voice->Data();
    } else {
        AudioUtility::LogError(std::string("AudioManager.Init, no voice template at ") +
                               VoiceTemplate + ", voices are built in code");
    }
    LoadAudioPrefs();
    // Set last, after both loads: until then PlaySound refuses with a warning and PostEvents
    // returns silently.
    isInited = true;
}

engine::GameObject* AudioManager::CreateGlobalSoundObject(std::shared_ptr<engine::JsonAsset> tpl) {
    std::string error;
    // A missing template and one that fails to instantiate both end in a null object and share the
    // fallback below; the log text tells the two apart.
    engine::GameObject* go =
        tpl ? engine::ObjectTemplate::Instantiate(tpl->Data(), nullptr, error) : nullptr;
    if (!go) {
        AudioUtility::LogError(
            std::string("AudioManager.Init, global audio template ") + GlobalAudioTemplate +
            (tpl ? " does not instantiate: " + error : std::string(" not found")) +
            ", built in code");
        go = engine::GameObject::Create("GlobalAudioObject");
    }
    // A template may already carry the component, so it is added only when absent.
    if (!go->GetComponent<GlobalSoundObj>()) go->AddComponent<GlobalSoundObj>();
    return go;
}

// Applies the stored settings through the ordinary setters, which do not check isInited and so
// work during Init. One stored switch and one stored value serve both the Sound and Voice groups;
// Music has its own. Just the value 1 counts as on, and volumes are stored as fractions, so 0.8 is
// passed as 80.
void AudioManager::LoadAudioPrefs() {
    const int32_t soundOn = engine::Preferences::GetInt("SoundOn", 1);
    const int32_t musicOn = engine::Preferences::GetInt("MusicOn", 1);
    const float soundValue = engine::Preferences::GetFloat("SoundValue", 1);
    SetSoundVolume(soundValue * 100);
    SetVoiceVolume(soundValue * 100);
    AudioCtrl::SoundCtrl(soundOn == 1);
    AudioCtrl::VoiceCtrl(soundOn == 1);
    SetMusicVolume(engine::Preferences::GetFloat("MusicValue", 1) * 100);
    AudioCtrl::MusicCtrl(musicOn == 1);
}

// --- playing

uint32_t AudioManager::PlaySound(std::string_view eventName) {
    return PlaySound(eventName, GlobalSoundObject);
}

uint32_t AudioManager::PlaySound(std::string_view eventName, EventCallback cb) {
    // The id may belong to a sound that was already playing, when the event was restarted or had
    // reached its limit. The callback then waits for the end of that sound.
    const uint32_t id = PlaySound(eventName, GlobalSoundObject);
    if (id == INVALID_PLAYING_ID) {
        if (cb) cb();
    } else {
        AddCallbackToListenerDic(id, std::move(cb));
    }
    return id;
}

// Starts an event for an emitter and returns its playing id, or INVALID_PLAYING_ID for an empty
// name, an unknown event or a manager that is not ready. Depending on CanBeBreak and on what
// already plays, it returns the id of a running sound instead of starting a new one.
uint32_t AudioManager::PlaySound(std::string_view eventName, engine::GameObject* gameObj) {
    if (eventName.empty()) return INVALID_PLAYING_ID;
    if (!isInited) {
        AudioUtility::LogWarning(
            "PlaySound before AudioManager.Init() has finished, nothing plays, eventName: " +
            std::string(eventName));
        return INVALID_PLAYING_ID;
    }
    const SoundEventData* data = AudioUtility::Instance().GetEventConfigData(eventName);
    if (!data) return INVALID_PLAYING_ID;
    if (!gameObj) gameObj = GlobalSoundObject;

    // Counts sounds, not voices: an event with two groups can have two voices under one id. Voices
    // with the ids 7, 7 and 9 give the list 7, 9, a count of two. Voices of all emitters are
    // counted, not just those of gameObj.
    std::vector<uint32_t> playing;
    for (int32_t index : ActiveItemIndexList) {
        const AudioSourceContainerItem* item =
            AllAudioSourceContainerItemList[static_cast<size_t>(index)];
        if (item->CheckIsTargetEvent(eventName) &&
            std::find(playing.begin(), playing.end(), item->curPlayingId) == playing.end())
            playing.push_back(item->curPlayingId);
    }
    if (!data->CanBeBreak && static_cast<int32_t>(playing.size()) >= data->TogetherPlayMaxCount) {
        AudioUtility::LogWarning(LogUtility::Format(
            "Reaching event TogetherPlayMaxCount，eventName: {0}，limitCount: {1}",
            std::string(eventName), data->TogetherPlayMaxCount));
        // The active list is in starting order, so the front is the sound that has played longest.
        return playing.front();
    }
    // A breakable event with a sound still running restarts that sound's voices under their old
    // id, so no voice is taken from the pool and callbacks registered for the id stay attached.
    if (data->CanBeBreak && !playing.empty()) {
        const uint32_t id = playing.front();
        for (AudioSourceContainerItem* item : GetPlayingAudioItemListByPlayingId(id))
            item->Restart();
        AudioUtility::Log(LogUtility::Format("PlaySound,restart, name:【{0}】,playingId: 【{1}】",
                                             std::string(eventName), IdText(id)));
        TryExcuteExtraHandle(id);
        return id;
    }
    uint32_t id = INVALID_PLAYING_ID;
    // The id returned for a group goes into the next call, and PlaySoundImp reuses it unless it is
    // INVALID_PLAYING_ID; that is how several groups come to share one id.
    for (const SoundEventGroupData& group : data->GroupDataList) {
        AudioSourceContainerItem* last = nullptr;
        id = PlaySoundImp(group.EventHandleType, group.EventHandleValue, group.GroupID, gameObj,
                          last, id);
        if (last) last->SetEventName(std::string(eventName));
    }
    AudioUtility::Log(LogUtility::Format("PlaySound,name:【{0}】,playingId: 【{1}】",
                                         std::string(eventName), IdText(id)));
    // Has to follow the loop, because the handles are found through the voices registered under
    // the id.
    TryExcuteExtraHandle(id);
    return id;
}

// Starts one voice for each chosen clip of a group that has config data. audioItem returns the
// last voice started, or null when none was. A valid assignPlayingId is kept, so the new voices
// join that sound; otherwise a new id is drawn.
uint32_t AudioManager::PlaySoundImp(int32_t eventType, std::string_view eventTypeValue,
                                    int32_t groupId, engine::GameObject* gameObj,
                                    AudioSourceContainerItem*& audioItem,
                                    uint32_t assignPlayingId) {
    audioItem = nullptr;
    const SoundGroupData* group = AudioUtility::Instance().GetGroupConfigData(groupId);
    if (!group) return INVALID_PLAYING_ID;
    const auto type = static_cast<SoundGroupType>(group->GroupType);
    // The clip limit holds back Sound and Voice groups only; groups of other types, such as Music,
    // still start when it is reached.
    if ((type == SoundGroupType::Sound || type == SoundGroupType::Voice) &&
        GetCurPlayingClipCount() >= MAX_PLAYING_CLIP_LIMIT) {
        AudioUtility::LogWarning("PlaySoundImp , fail ,to limit max playing clip count!");
        return INVALID_PLAYING_ID;
    }
    // The two enum values serve as the bounds of the accepted range, so a handle type added
    // outside them would be refused here.
    if (eventType < static_cast<int32_t>(SoundEventHandleType::PlayAll) ||
        eventType > static_cast<int32_t>(SoundEventHandleType::Sequence))
        return INVALID_PLAYING_ID;
    const std::vector<int32_t> clips =
        AudioUtility::Instance().GetCurAudioClipIdList(eventType, eventTypeValue, *group);
    const uint32_t playingId =
        assignPlayingId != INVALID_PLAYING_ID ? assignPlayingId : NewPlayingId();
    const int64_t emitter = gameObj ? gameObj->InstanceId() : 0;
    for (int32_t clipId : clips)
        if (const SoundAudioClipData* clip = AudioUtility::Instance().GetClipConfigData(clipId))
            audioItem = SpawnAudioSourceContainerItem(playingId, emitter, eventType, clip, group);
    return playingId;
}

// Draws until an id is neither invalid nor in use. Ids with waiting callbacks count as in use even
// without voices, or a new sound would inherit callbacks meant for an old one. A playingIdSource_
// must come up with a free id eventually, as the loop has no other exit.
uint32_t AudioManager::NewPlayingId() {
    for (;;) {
        const uint32_t id = playingIdSource_ ? playingIdSource_() : RandomUuidPrefix();
        if (id != INVALID_PLAYING_ID && !PlayingIdIncludeItemIndexsDic.contains(id) &&
            !SoundEndCallabackListenerDic.contains(id) && !endOfVoicesCallbacks_.contains(id))
            return id;
    }
}

void AudioManager::PostEvents(engine::GameObject* obj, const std::vector<std::string>& events) {
    if (!isInited) return;
    for (const std::string& name : events) PlaySound(name, obj ? obj : GlobalSoundObject);
}

// --- stopping, pausing

void AudioManager::StopSound(std::string_view eventName, int32_t transitionDuration) {
    StopSound(eventName, GlobalSoundObject, transitionDuration);
}

void AudioManager::StopSound(std::string_view eventName, engine::GameObject* gameObj,
                             int32_t transitionDuration) {
    // A null object stops nothing here, whereas PlaySound replaces null with the global sound
    // object.
    if (!gameObj) return;
    // Keeps the transition between 0 and 10000: -5 becomes 0 and 20000 becomes 10000.
    const int32_t duration = std::clamp(transitionDuration, 0, 10000);
    const int64_t emitter = gameObj->InstanceId();
    // The matches are collected into a separate list first, so a voice that is recycled while
    // stopping can leave ActiveItemIndexList without disturbing this loop.
    for (AudioSourceContainerItem* item : ActiveItemsWhere([&](const AudioSourceContainerItem& i) {
             return i.CheckIsTargetSourceObj(emitter) && i.CheckIsTargetEvent(eventName);
         }))
        item->Stop(duration);
}

void AudioManager::StopSoundByPlayingId(uint32_t playingId, int32_t transitionDuration) {
    for (AudioSourceContainerItem* item : GetPlayingAudioItemListByPlayingId(playingId))
        item->Stop(transitionDuration);
}

void AudioManager::StopAll(engine::GameObject* gameObj) {
    if (!gameObj) return;
    const int64_t emitter = gameObj->InstanceId();
    for (AudioSourceContainerItem* item : ActiveItemsWhere(
             [&](const AudioSourceContainerItem& i) { return i.CheckIsTargetSourceObj(emitter); }))
        item->Stop(0);
}

void AudioManager::StopAll() {
    for (AudioSourceContainerItem* item :
         ActiveItemsWhere([](const AudioSourceContainerItem&) { return true; }))
        item->Stop(0);
}

void AudioManager::PauseAll() {
    for (AudioSourceContainerItem* item :
         ActiveItemsWhere([](const AudioSourceContainerItem&) { return true; }))
        item->Pause();
}

void AudioManager::UnPauseAll() {
    for (AudioSourceContainerItem* item :
         ActiveItemsWhere([](const AudioSourceContainerItem&) { return true; }))
        item->UnPause();
}

// --- states

void AudioManager::SetState(std::string_view stateGroup, std::string_view state) {
    const SoundStateData* data = AudioUtility::Instance().GetStateConfigData(state);
    if (!data || !GlobalSoundObject) return;
    const int64_t global = GlobalSoundObject->InstanceId();
    // Taken before the new group starts, so it holds just the voices that were playing earlier and
    // the loop at the end cannot stop the new ones.
    std::map<int32_t, std::vector<AudioSourceContainerItem*>> byGroup;
    for (AudioSourceContainerItem* item : ActiveItemsWhere(
             [&](const AudioSourceContainerItem& i) { return i.CheckIsTargetSourceObj(global); }))
        byGroup[item->CurGroupId()].push_back(item);
    // Setting a state whose group already plays leaves it running instead of starting it a second
    // time.
    if (byGroup.contains(data->GroupID)) {
        AudioUtility::Log("SetState, state had in playing state, stateGroupName: " +
                          std::string(stateGroup) + ", stateName: " + std::string(state));
        return;
    }
    AudioSourceContainerItem* last = nullptr;
    const uint32_t id = PlaySoundImp(static_cast<int32_t>(SoundEventHandleType::PlayAll), "",
                                     data->GroupID, GlobalSoundObject, last, INVALID_PLAYING_ID);
    TryExcuteExtraHandle(id);
    // The longest EarlyTime among the new group's clips becomes the fade of the old voices,
    // converted from seconds to milliseconds: clips with 0.5 and 1.5 give 1500.
    float early = 0;
    if (const SoundGroupData* group = AudioUtility::Instance().GetGroupConfigData(data->GroupID))
        for (int32_t clipId : group->AudioClipsIds)
            if (const SoundAudioClipData* clip = AudioUtility::Instance().GetClipConfigData(clipId))
                early = std::max(early, clip->EarlyTime);
    const auto* states = AudioUtility::Instance().GetStateConfigDataList(stateGroup);
    if (!states) return;
    for (const SoundStateData* other : *states) {
        if (other->StateName == state) continue;
        auto found = byGroup.find(other->GroupID);
        if (found == byGroup.end()) continue;
        for (AudioSourceContainerItem* item : found->second)
            item->Stop(static_cast<int32_t>(early * 1000));
        // At most one other state is stopped, the first in the list whose group was playing.
        break;
    }
}

// --- volumes

float AudioManager::GetGroupVolumeValue(SoundGroupType groupType) const {
    auto it = SoundGroupVolumeDic.find(groupType);
    // A group whose volume was never set counts as being at maxVolume.
    return it == SoundGroupVolumeDic.end() ? maxVolume : it->second;
}

// Stores the clamped setting but sends the converted value to the playing voices, because
// ConvertSoundVolumeValue reads the stored one and converts it itself.
void AudioManager::SetGroupVolume(SoundGroupType groupType, float v) {
    v = std::clamp(v, minVolume, maxVolume);
    SetGroupVolumeValue(groupType, v);
    const float applied = AudioUtility::ConvertSettingVolumeToApplyVolume(v);
    for (AudioSourceContainerItem* item :
         GetPlayingAudioItemListByGroupType(static_cast<int32_t>(groupType), 0))
        item->SetVolume(applied, 0, -1);
}

void AudioManager::MuteSoundGroup(SoundGroupType groupType, bool isMute) {
    // Remembered as well as applied, so a group muted while nothing plays still gives 0 in
    // ConvertSoundVolumeValue.
    muted_[groupType] = isMute;
    for (AudioSourceContainerItem* item :
         GetPlayingAudioItemListByGroupType(static_cast<int32_t>(groupType), 0))
        item->Mute(isMute);
}

bool AudioManager::IsGroupMuted(SoundGroupType groupType) const {
    auto it = muted_.find(groupType);
    return it != muted_.end() && it->second;
}

// Turns a wanted setting volume into the one to apply. The group volume is a ceiling, not a
// factor: a wanted 80 in a group set to 50 is converted as 50. The offset is added after the
// conversion and the sum cannot fall below 0, so a converted 3 with an offset of -5 gives 0.
float AudioManager::ConvertSoundVolumeValue(SoundGroupType groupType, int32_t clipTypeValue,
                                            float curValue) const {
    if (IsGroupMuted(groupType)) return 0;
    const auto group = static_cast<int32_t>(groupType);
    const float value = AudioUtility::ConvertSettingVolumeToApplyVolume(
        std::min(curValue, GetGroupVolumeValue(groupType)));
    auto offset = ExtraHandleVolumeDic.find(AudioUtility::GetExtraHandleCacheKey({group}));
    // The entry for the whole group takes precedence; the one for the group and clip type is
    // looked up only when there is none, so the two offsets never add up.
    if (offset == ExtraHandleVolumeDic.end())
        offset =
            ExtraHandleVolumeDic.find(AudioUtility::GetExtraHandleCacheKey({group, clipTypeValue}));
    if (offset == ExtraHandleVolumeDic.end() || offset->second == 0) return value;
    return std::max(value + offset->second, 0.f);
}

void AudioManager::SetExtraHandleVolumeCache(int32_t key, float value) {
    // Offsets add up per key, so a handle undoes its change by passing the opposite value: 5 and
    // then -5 bring the sum to 0 and remove the entry.
    const float sum = (ExtraHandleVolumeDic[key] += value);
    if (sum == 0) ExtraHandleVolumeDic.erase(key);
}

bool AudioManager::TrySetSoundVolumeByPlayingId(uint32_t playingId, float volume,
                                                float transitionDuration, float fadeStartVolume) {
    if (playingId == INVALID_PLAYING_ID) return false;
    const auto items = GetPlayingAudioItemListByPlayingId(playingId);
    if (items.empty()) return false;
    // Converted voice by voice, since the group and clip type decide the ceiling and the offset. A
    // volume of 0.8 is taken as 80 before the group ceiling applies.
    for (AudioSourceContainerItem* item : items)
        item->SetVolume(ConvertSoundVolumeValue(static_cast<SoundGroupType>(item->CurGroupType()),
                                                item->CurClipTypeValue(), volume * 100),
                        transitionDuration, fadeStartVolume);
    return true;
}

bool AudioManager::TrySetSoundPitchByPlayingId(uint32_t playingId, float pitch,
                                               float transitionDuration) {
    if (playingId == INVALID_PLAYING_ID) return false;
    const auto items = GetPlayingAudioItemListByPlayingId(playingId);
    if (items.empty()) return false;
    for (AudioSourceContainerItem* item : items) item->SetPitch(pitch, transitionDuration);
    return true;
}

// The suffixed name is built once and kept in the cache, which lets the function return a
// reference instead of a new string on each call.
const std::string& AudioManager::GetEventNameWithSuffix(const std::string& eventName) {
    auto it = EventSuffixCache.find(eventName);
    if (it == EventSuffixCache.end())
        it = EventSuffixCache.emplace(eventName, eventName + PlayerCtrlSuffix).first;
    return it->second;
}

// --- the pool

void AudioManager::Refresh() {
    // A copy: voices that end leave the active list while it is walked.
    const std::vector<int32_t> active = ActiveItemIndexList;
    for (int32_t index : active) {
        AudioSourceContainerItem* item =
            AllAudioSourceContainerItemList[static_cast<size_t>(index)];
        // A voice that ended earlier in this walk is skipped when its curItemIndex no longer
        // matches its slot.
        if (item->curItemIndex == index) item->Refresh();
    }
}

// Builds a voice from the template, or from a plain object when there is no template or it fails,
// so a broken template costs its settings but not the sound. The result always has an
// AudioSourceContainerItem.
AudioSourceContainerItem* AudioManager::CreateVoice() {
    engine::GameObject* go = nullptr;
    engine::Transform* parent = GlobalSoundObject ? &GlobalSoundObject->GetTransform() : nullptr;
    if (!audioContainerItemObj.is_null()) {
        std::string error;
        go = engine::ObjectTemplate::Instantiate(audioContainerItemObj, parent, error);
        if (!go)
            AudioUtility::LogError(std::string("voice template does not instantiate: ") + error);
    }
    if (!go) {
        go = engine::GameObject::Create("AudioSourceContainerItem");
        if (parent) go->GetTransform().SetParent(parent);
    }
    go->GetTransform().SetPosition({0, 0, 0});
    auto* item = go->GetComponent<AudioSourceContainerItem>();
    if (!item) item = go->AddComponent<AudioSourceContainerItem>();
    return item;
}

// Takes a free voice, the one that has been idle longest, and creates one only when the queue is
// empty. The pool thus grows to the largest number of voices used at once.
AudioSourceContainerItem* AudioManager::SpawnAudioSourceContainerItem(
    uint32_t playingId, int64_t instanceId, int32_t eventType, const SoundAudioClipData* clipData,
    const SoundGroupData* groupData) {
    int32_t index = 0;
    AudioSourceContainerItem* item = nullptr;
    if (!InactiveItemIndexQueue.empty()) {
        index = InactiveItemIndexQueue.front();
        InactiveItemIndexQueue.pop_front();
        item = AllAudioSourceContainerItemList[static_cast<size_t>(index)];
    } else {
        item = CreateVoice();
        // Read before the push, so it is the position the voice is about to get: with four voices
        // in the list the new one gets index 4.
        index = static_cast<int32_t>(AllAudioSourceContainerItemList.size());
        AllAudioSourceContainerItemList.push_back(item);
    }
    item->GetGameObject().SetName("active " + std::to_string(index));
    item->GetGameObject().SetActive(true);
    ActiveItemIndexList.push_back(index);
    item->Init(index, playingId, instanceId, eventType, clipData, groupData);
    ObjIncludeItemIndexsDic[instanceId].push_back(index);
    PlayingIdIncludeItemIndexsDic[playingId].push_back(index);
    return item;
}

// Takes a voice out of the active list and both dictionaries and puts its index in the free queue.
// It finds the entries through the voice's own index, emitter and playing id, so these must still
// be set when it runs. Erasing keeps the order of the active list, on which PlaySound relies to
// find the oldest sound.
void AudioManager::RecycleAudioSourceContainerItem(AudioSourceContainerItem* item) {
    const int32_t index = item->curItemIndex;
    if (auto pos = std::find(ActiveItemIndexList.begin(), ActiveItemIndexList.end(), index);
        pos != ActiveItemIndexList.end())
        ActiveItemIndexList.erase(pos);
    AudioUtility::RemoveCacheDicItemIndex(ObjIncludeItemIndexsDic, item->sourceObjInstanceId,
                                          index);
    AudioUtility::RemoveCacheDicItemIndex(PlayingIdIncludeItemIndexsDic, item->curPlayingId, index);
    item->GetGameObject().SetActive(false);
    item->GetGameObject().SetName("inactive");
    InactiveItemIndexQueue.push_back(index);
}

void AudioManager::OnSoundEndCallback(AudioSourceContainerItem* item, bool isInvokeCallBack) {
    // Read first, because the voice's playing data is cleared before the callbacks are looked up.
    const uint32_t id = item->curPlayingId;
    RecycleAudioSourceContainerItem(item);
    item->ClearPlayingData();
    // Other voices still play under this id. Of a sound with three voices, the first two to end
    // return here and the third runs the callbacks.
    if (PlayingIdIncludeItemIndexsDic.contains(id)) return;
    if (auto undo = endOfVoicesCallbacks_.find(id); undo != endOfVoicesCallbacks_.end()) {
        // Moved out and erased before the call, so the callback can play sounds or register new
        // callbacks without touching the entry being run.
        EventCallback run = std::move(undo->second);
        endOfVoicesCallbacks_.erase(undo);
        run();
    }
    // The flag holds back only the listeners below; the end-of-voices callbacks above have already
    // run, however the sound ended.
    if (!isInvokeCallBack) return;
    if (auto it = SoundEndCallabackListenerDic.find(id); it != SoundEndCallabackListenerDic.end()) {
        EventCallback run = std::move(it->second);
        SoundEndCallabackListenerDic.erase(it);
        if (run) run();
    }
}

namespace {

// Adds a callback to an id without losing an earlier one: with A registered and then B, the entry
// runs A, then B. An empty callback adds nothing.
void Chain(std::map<uint32_t, EventCallback>& dic, uint32_t playingId, EventCallback callback) {
    if (!callback) return;
    // Passed as a copy, because the callback is still needed below when the id already has an
    // entry.
    auto [it, fresh] = dic.try_emplace(playingId, callback);
    if (fresh) return;
    it->second = [first = std::move(it->second), then = std::move(callback)] {
        if (first) first();
        then();
    };
}

}  // namespace

void AudioManager::AddCallbackToListenerDic(uint32_t playingId, EventCallback callback) {
    Chain(SoundEndCallabackListenerDic, playingId, std::move(callback));
}

void AudioManager::AddEndOfVoicesCallback(uint32_t playingId, EventCallback callback) {
    Chain(endOfVoicesCallbacks_, playingId, std::move(callback));
}

// --- queries

AudioSourceContainerItem* AudioManager::GetAudiosourceContrainerItem(int32_t itemIndex) const {
    // An index equal to the list size is already out of range. A valid index returns its voice
    // even while that voice sits idle in the pool.
    if (itemIndex < 0 || itemIndex >= static_cast<int32_t>(AllAudioSourceContainerItemList.size()))
        return nullptr;
    return AllAudioSourceContainerItemList[static_cast<size_t>(itemIndex)];
}

// Null when no voice plays under the id. The pointer leads into the dictionary, so it must not be
// held while voices start or end; GetPlayingAudioItemListByPlayingId returns a separate list for
// that.
const std::vector<int32_t>* AudioManager::GetPlayingIDIncludeItemIndexList(
    uint32_t playingId) const {
    auto it = PlayingIdIncludeItemIndexsDic.find(playingId);
    return it == PlayingIdIncludeItemIndexsDic.end() ? nullptr : &it->second;
}

const std::vector<int32_t>* AudioManager::GetObjIncludeItemIndexList(int64_t instanceId) const {
    auto it = ObjIncludeItemIndexsDic.find(instanceId);
    return it == ObjIncludeItemIndexsDic.end() ? nullptr : &it->second;
}

std::vector<AudioSourceContainerItem*> AudioManager::ActiveItemsWhere(
    const std::function<bool(const AudioSourceContainerItem&)>& match) const {
    std::vector<AudioSourceContainerItem*> out;
    for (int32_t index : ActiveItemIndexList)
        if (AudioSourceContainerItem* item =
                AllAudioSourceContainerItemList[static_cast<size_t>(index)];
            match(*item))
            out.push_back(item);
    return out;
}

std::vector<AudioSourceContainerItem*> AudioManager::GetPlayingAudioItemListByGroupType(
    int32_t groupType, uint32_t excludePlayingId) const {
    // excludePlayingId lets a sound act on the others of its group without affecting its own
    // voices.
    return ActiveItemsWhere([&](const AudioSourceContainerItem& i) {
        return i.CurGroupType() == groupType && i.curPlayingId != excludePlayingId;
    });
}

std::vector<AudioSourceContainerItem*> AudioManager::GetPlayingAudioItemListByClipType(
    int32_t groupType, int32_t clipTypeValue, uint32_t excludePlayingId) const {
    return ActiveItemsWhere([&](const AudioSourceContainerItem& i) {
        return i.CurGroupType() == groupType && i.CurClipTypeValue() == clipTypeValue &&
               i.curPlayingId != excludePlayingId;
    });
}

std::vector<AudioSourceContainerItem*> AudioManager::GetPlayingAudioItemListByPlayingId(
    uint32_t playingId) const {
    std::vector<AudioSourceContainerItem*> out;
    if (const auto* list = GetPlayingIDIncludeItemIndexList(playingId))
        for (int32_t index : *list)
            out.push_back(AllAudioSourceContainerItemList[static_cast<size_t>(index)]);
    return out;
}

// Runs the extra handles of the clips in a sound. Each handle runs at most once per call, even
// when several clips name it: two voices that both list handle 12 execute it once.
void AudioManager::TryExcuteExtraHandle(uint32_t playingId) {
    if (playingId == INVALID_PLAYING_ID) return;
    const auto items = GetPlayingAudioItemListByPlayingId(playingId);
    std::set<int32_t> done;
    const auto runAll = [&](const SoundAudioClipData& clip) {
        if (!clip.ExtraHandleIds) return;
        for (int32_t handle : *clip.ExtraHandleIds)
            if (done.insert(handle).second)
                AudioPlayExtraHandler::Instance().ExecuteExtraHandle(handle, playingId);
    };
    for (AudioSourceContainerItem* item : items) {
        // For a sequence the handles of all clips in the group run now, not just those of the
        // current clip, and the remaining voices are not looked at.
        if (item->CurEventHandleType() == static_cast<int32_t>(SoundEventHandleType::Sequence)) {
            if (item->curGroupData)
                for (int32_t clipId : item->curGroupData->AudioClipsIds)
                    if (const SoundAudioClipData* clip =
                            AudioUtility::Instance().GetClipConfigData(clipId))
                        runAll(*clip);
            break;
        }
        if (item->curClipData) runAll(*item->curClipData);
    }
}

}  // namespace dh
