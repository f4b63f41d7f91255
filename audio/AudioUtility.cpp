/*
 * Looks up sound table rows, chooses which clips of a group to play and writes the audio system's
 * log lines. Clip selection first picks candidate ids by handle type, then asks the audio manager
 * how many voices are in use; only when the candidates exceed what is left does it resolve them to
 * table rows and drop some by priority. The lookups are independent of each other and change
 * nothing, while random picks advance the one generator this object holds.
 */
#include "audio/AudioUtility.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "audio/AudioManager.h"
#include "config/ConfigManager.h"
#include "config/SoundVocabulary.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace dh {

namespace {

constexpr std::string_view kTag = "[Audio] ";

// Fetches the table anew on each call instead of keeping a pointer. The result may be null, so
// each lookup below tests it before asking for a row.
template <class Table>
Table* TableOf() {
    return ConfigManager::Instance().GetConfig<Table>();
}

// Accepts the text only if the whole of it is one decimal int32. "3" gives 3, while "3x", an empty
// text or a number too large for int32 gives false. "-1" does parse, so callers must cope with
// negative counts.
bool ParseCount(std::string_view text, int32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

AudioUtility& AudioUtility::Instance() {
    return engine::Services::Current().Get<AudioUtility>();
}

SoundEventData* AudioUtility::GetEventConfigData(std::string_view eventName) const {
    auto* table = TableOf<SoundEventConfig>();
    return table ? table->GetInfoById(eventName) : nullptr;
}

SoundAudioClipData* AudioUtility::GetClipConfigData(int32_t clipId) const {
    auto* table = TableOf<SoundAudioClipConfig>();
    return table ? table->GetInfoById(clipId) : nullptr;
}

SoundGroupData* AudioUtility::GetGroupConfigData(int32_t groupId) const {
    auto* table = TableOf<SoundGroupConfig>();
    return table ? table->GetInfoById(groupId) : nullptr;
}

SoundStateData* AudioUtility::GetStateConfigData(std::string_view stateName) const {
    auto* table = TableOf<SoundStateConfig>();
    return table ? table->GetInfoById(stateName) : nullptr;
}

const std::vector<SoundStateData*>* AudioUtility::GetStateConfigDataList(
    std::string_view stateGroupName) const {
    auto* table = TableOf<SoundStateConfig>();
    return table ? table->GetStateGroupList(stateGroupName) : nullptr;
}

SoundExtraHandleData* AudioUtility::GetExtraHandleConfigData(int32_t handleId) const {
    auto* table = TableOf<SoundExtraHandleConfig>();
    return table ? table->GetInfoById(handleId) : nullptr;
}

// Draws uniformly from 0 to count - 1. `count` must be at least 1, since the distribution needs
// its upper bound not to be below its lower one; callers test for an empty list first.
int32_t AudioUtility::RandomIndex(size_t count) {
    return std::uniform_int_distribution<int32_t>(0, static_cast<int32_t>(count) - 1)(random_);
}

std::vector<int32_t> AudioUtility::GetCurAudioClipIdList(int32_t eventType,
                                                         std::string_view eventTypeValue,
                                                         const SoundGroupData& groupData) {
    const CellList<int32_t> all = groupData.AudioClipsIds;
    std::vector<int32_t> chosen;
    switch (static_cast<SoundEventHandleType>(eventType)) {
        case SoundEventHandleType::Sequence:
            // Only the first clip is started here; the voice chains the later ones itself. This
            // path returns at once and so skips the voice budget.
            if (!all.empty()) chosen.push_back(all.front());
            return chosen;
        case SoundEventHandleType::Random: {
            // No value text means a single random clip, again without the budget check.
            if (eventTypeValue.empty()) {
                if (!all.empty())
                    chosen.push_back(all[static_cast<size_t>(RandomIndex(all.size()))]);
                return chosen;
            }
            int32_t count = 0;
            if (!ParseCount(eventTypeValue, count)) return chosen;
            std::vector<int32_t> pool(all.begin(), all.end());
            // Draws without replacement: each pick leaves the pool, so no list position is chosen
            // twice. A count of 5 on a group of 3 yields all 3 in random order, and a zero or
            // negative count yields none.
            for (int32_t i = 0; i < count && !pool.empty(); ++i) {
                const auto at = static_cast<size_t>(RandomIndex(pool.size()));
                chosen.push_back(pool[at]);
                pool.erase(pool.begin() + static_cast<long>(at));
            }
            break;
        }
        case SoundEventHandleType::PlayAll:
            chosen.assign(all.begin(), all.end());
            break;
        default:
            return chosen;
    }
    // Voices still free. With 4 free and 6 chosen the filter runs with limit 4; with 6 or more
    // free the ids pass through without being looked up. The budget may be zero or below, and the
    // filter then returns an empty list.
    const int32_t budget =
        AudioManager::MAX_PLAYING_CLIP_LIMIT - AudioManager::Instance().GetCurPlayingClipCount();
    if (budget < static_cast<int32_t>(chosen.size()))
        chosen = FilterClipIdListByPriority(chosen, budget);
    return chosen;
}

std::vector<int32_t> AudioUtility::FilterClipIdListByPriority(const std::vector<int32_t>& allList,
                                                              int32_t limitReturnListCount) const {
    std::vector<SoundAudioClipData*> kept;
    if (limitReturnListCount <= 0) return {};
    for (size_t i = 0; i < allList.size(); ++i) {
        SoundAudioClipData* clip = GetClipConfigData(allList[i]);
        if (!clip) continue;
        // The first `limitReturnListCount` positions fill the list unconditionally; from there on
        // a clip enters only by displacing another, so the size never passes the limit.
        if (static_cast<int32_t>(i) < limitReturnListCount) {
            kept.push_back(clip);
            continue;
        }
        // Takes the first kept clip of lower priority, and equal priority displaces nothing. With
        // limit 2 and priorities 1, 5, 3, the third clip replaces the 1 and leaves 5, 3; the
        // newcomer goes to the end, so the result isn't sorted by priority.
        auto lower = std::find_if(kept.begin(), kept.end(),
                                  [&](auto* k) { return k->Priority < clip->Priority; });
        if (lower == kept.end()) continue;
        kept.erase(lower);
        kept.push_back(clip);
    }
    std::vector<int32_t> ids;
    for (auto* clip : kept) ids.push_back(clip->ClipID);
    return ids;
}

// Keys 3 and 7 give 307. Pairs stay distinct only while the second key lies in 0 to 99: 1 and 100
// would give 200, as 2 and 0 do. Keys after the second are ignored, and no keys give 0.
int32_t AudioUtility::GetExtraHandleCacheKey(std::initializer_list<int32_t> keys) {
    return keys.size() >= 2   ? keys.begin()[0] * 100 + keys.begin()[1]
           : keys.size() == 1 ? *keys.begin()
                              : 0;
}

void AudioUtility::Log(std::string_view msg) {
    engine::Log::Info(std::string(kTag) + "<color=green>" + std::string(msg) + "</color>");
}

void AudioUtility::LogWarning(std::string_view msg) {
    engine::Log::Warning(std::string(kTag) + std::string(msg));
}

void AudioUtility::LogError(std::string_view msg) {
    engine::Log::Error(std::string(kTag) + std::string(msg));
}

}  // namespace dh
