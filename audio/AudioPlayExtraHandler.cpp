/*
 * Carries out one configured extra handle for a playing id, either lowering or stopping other
 * voices of a group, or of one clip type within it. The handle's text parameters are parsed first,
 * then the manager is asked for the matching voices with the triggering playing id given as the
 * one to exclude. A stop needs no follow-up. A lowering also changes the manager's offset under a
 * key and registers a callback that undoes both when the triggering playing ends.
 */
#include "audio/AudioPlayExtraHandler.h"

#include <charconv>
#include <cmath>
#include <string>

#include "audio/AudioManager.h"
#include "audio/AudioUtility.h"
#include "config/SoundVocabulary.h"
#include "core/LogUtility.h"
#include "engine/core/Services.h"

namespace dh {

namespace {

// Succeeds only if the entire text is one number: from_chars skips no leading blanks and the end
// check turns down trailing characters, so "12" passes while " 12", "12a" and "" fail. On "12a"
// `out` already holds 12 although the result is false, so a caller must not use it after a
// failure.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

void Report(std::string_view parser, int32_t handleId, std::string_view value) {
    AudioUtility::LogError(
        LogUtility::Format("ExecuteExtraHandle,{0}, fail!! handelId: {1},value: {2}",
                           std::string(parser), handleId, std::string(value)));
}

// What a lowering changes and how: the voices it lowers are those `targets` yields.
struct Lowering {
    // Selects the manager's offset entry; built from the group type alone or from group and clip
    // type together.
    int32_t key;
    // Taken off each voice's target volume, so a positive amount lowers.
    float amount;
    // Seconds for the fade down, as `up` is for the way back; the handlers cut both to whole
    // seconds.
    float down;
    float up;
    std::string logName;
};

// `targets` is a callable and not a list because it runs again when the lowering ends: the second
// result is made from the voices active at that time. It must hold its captures by value, since
// the registered callback outlives this call.
template <class Targets>
void Lower(const Lowering& l, uint32_t playingId, Targets targets) {
    AudioManager& manager = AudioManager::Instance();
    manager.SetExtraHandleVolumeCache(l.key, -l.amount);
    for (AudioSourceContainerItem* item : targets()) {
        item->SetExtraHandelVolume(-l.amount, l.down);
        AudioUtility::Log(l.logName + ",reduce volume assetName:【" + item->CurAssetName() + "】");
    }
    // Undone when the last voice of the triggering playing ends, whichever way it ends.
    manager.AddEndOfVoicesCallback(playingId, [l, targets] {
        // Passes the opposite of the first offset, and does so before the voices are reset,
        // because ResetVolume asks the manager for the start volume again.
        AudioManager::Instance().SetExtraHandleVolumeCache(l.key, l.amount);
        for (AudioSourceContainerItem* item : targets()) {
            item->ResetVolume(l.up);
            AudioUtility::Log(l.logName + ",revocer volume assetName:【" + item->CurAssetName() +
                              "】");
        }
    });
}

}  // namespace

AudioPlayExtraHandler& AudioPlayExtraHandler::Instance() {
    return engine::Services::Current().Get<AudioPlayExtraHandler>();
}

// An id without config data does nothing, and a type outside the four cases is logged and then
// ignored.
void AudioPlayExtraHandler::ExecuteExtraHandle(int32_t handleId, uint32_t playingId) {
    const SoundExtraHandleData* data = AudioUtility::Instance().GetExtraHandleConfigData(handleId);
    if (!data) return;
    AudioUtility::Log(LogUtility::Format("ExecuteExtraHandle,handleId:【{0}】,param1:【{1}】",
                                         handleId, data->ExtraHandleParam1));
    switch (static_cast<SoundExtraHandelType>(data->ExtraHandleType)) {
        case SoundExtraHandelType::ReduceVolumeByClipType:
            HandleReduceVolumeByClipType(*data, playingId);
            break;
        case SoundExtraHandelType::StopPlayByClipType:
            HandleStopPlayByClipType(*data, playingId);
            break;
        case SoundExtraHandelType::ReduceVolumeByGroupType:
            HandleReduceVolumeByGroupType(*data, playingId);
            break;
        case SoundExtraHandelType::StopPlayByGroupType:
            HandleStopPlayByGroupType(*data, playingId);
            break;
        default:
            break;
    }
}

// Splits at the first bar, so "2|5" gives group 2 and clip type 5. The halves are judged
// separately: "2" and "2|5|1" both keep group 2, report the value and give clip type 0.
void AudioPlayExtraHandler::ParseClipTypeParam(std::string_view value, int32_t handleId,
                                               int32_t& groupType, int32_t& clipTypeValue) const {
    const size_t bar = value.find('|');
    const std::string_view first = value.substr(0, bar);
    const std::string_view second =
        bar == std::string_view::npos ? std::string_view() : value.substr(bar + 1);
    groupType = 0;
    clipTypeValue = 0;
    if (!ParseWhole(first, groupType)) {
        // Needed because a partly numeric text such as "3x" has already written 3 here.
        groupType = 0;
        Report("ParseClipTypeParam", handleId, value);
    }
    if (!ParseWhole(second, clipTypeValue)) {
        clipTypeValue = 0;
        Report("ParseClipTypeParam", handleId, value);
    }
}

int32_t AudioPlayExtraHandler::ParseGroupTypeValue(std::string_view value, int32_t handleId) const {
    int32_t groupType = 0;
    if (ParseWhole(value, groupType)) return groupType;
    Report("ParseGroupTypeValue", handleId, value);
    return 0;
}

// Accepts fractions; the caller decides their fate. Lowerings cut them off, while stops turn them
// into milliseconds.
float AudioPlayExtraHandler::ParseTimeParam(std::string_view value, int32_t handleId) const {
    float seconds = 0;
    if (ParseWhole(value, seconds)) return seconds;
    Report("ParseTimeParam", handleId, value);
    return 0;
}

float AudioPlayExtraHandler::ParseVolumeParam(std::string_view value, int32_t handleId) const {
    float amount = 0;
    if (ParseWhole(value, amount)) return amount;
    Report("ParseVolumeParam", handleId, value);
    return 0;
}

void AudioPlayExtraHandler::HandleReduceVolumeByClipType(const SoundExtraHandleData& data,
                                                         uint32_t playingId) {
    int32_t groupType = 0, clipType = 0;
    ParseClipTypeParam(data.ExtraHandleParam1, data.HandleID, groupType, clipType);
    // Times of "1.8" and "0.5" become fades of 1 and 0 seconds, and with 0 SetVolume changes the
    // volume at once.
    const Lowering l{AudioUtility::GetExtraHandleCacheKey({groupType, clipType}),
                     ParseVolumeParam(data.ExtraHandleParam4, data.HandleID),
                     std::trunc(ParseTimeParam(data.ExtraHandleParam2, data.HandleID)),
                     std::trunc(ParseTimeParam(data.ExtraHandleParam3, data.HandleID)),
                     "HandleReduceVolumeByClipType"};
    // Captures plain values only, since the lambda is kept until the playing ends.
    Lower(l, playingId, [groupType, clipType, playingId] {
        return AudioManager::Instance().GetPlayingAudioItemListByClipType(groupType, clipType,
                                                                          playingId);
    });
}

void AudioPlayExtraHandler::HandleReduceVolumeByGroupType(const SoundExtraHandleData& data,
                                                          uint32_t playingId) {
    const int32_t groupType = ParseGroupTypeValue(data.ExtraHandleParam1, data.HandleID);
    const Lowering l{AudioUtility::GetExtraHandleCacheKey({groupType}),
                     ParseVolumeParam(data.ExtraHandleParam4, data.HandleID),
                     std::trunc(ParseTimeParam(data.ExtraHandleParam2, data.HandleID)),
                     std::trunc(ParseTimeParam(data.ExtraHandleParam3, data.HandleID)),
                     "HandleReduceVolumeByGroupType"};
    Lower(l, playingId, [groupType, playingId] {
        return AudioManager::Instance().GetPlayingAudioItemListByGroupType(groupType, playingId);
    });
}

void AudioPlayExtraHandler::HandleStopPlayByClipType(const SoundExtraHandleData& data,
                                                     uint32_t playingId) {
    int32_t groupType = 0, clipType = 0;
    ParseClipTypeParam(data.ExtraHandleParam1, data.HandleID, groupType, clipType);
    // "1.5" becomes 1500 ms. A result of 0, which a bad value also gives, makes Stop use each
    // clip's own FadeOutTime.
    const auto ms =
        static_cast<int32_t>(ParseTimeParam(data.ExtraHandleParam2, data.HandleID) * 1000);
    // Stop flags or fades a voice but does not recycle it; that follows from a later Refresh, so
    // the items stay valid through the loop.
    for (AudioSourceContainerItem* item :
         AudioManager::Instance().GetPlayingAudioItemListByClipType(groupType, clipType,
                                                                    playingId)) {
        item->Stop(ms);
        AudioUtility::Log("HandleStopPlayByClipType,assetName:【" + item->CurAssetName() + "】");
    }
}

void AudioPlayExtraHandler::HandleStopPlayByGroupType(const SoundExtraHandleData& data,
                                                      uint32_t playingId) {
    const int32_t groupType = ParseGroupTypeValue(data.ExtraHandleParam1, data.HandleID);
    const auto ms =
        static_cast<int32_t>(ParseTimeParam(data.ExtraHandleParam2, data.HandleID) * 1000);
    // Differs from the clip type variant only in the match: voices of the group are taken whatever
    // their clip type.
    for (AudioSourceContainerItem* item :
         AudioManager::Instance().GetPlayingAudioItemListByGroupType(groupType, playingId)) {
        item->Stop(ms);
        AudioUtility::Log("HandleStopPlayByGroupType,assetName:【" + item->CurAssetName() + "】");
    }
}

}  // namespace dh
