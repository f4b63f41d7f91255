#pragma once
// Runs the extra handles a clip carries for one playing: lowering the volume of other sounds
// of a group (or of one clip type) while the triggering sound plays, or stopping them.
#include <cstdint>
#include <string_view>

#include "config/SoundExtraHandleConfig.h"

namespace dh {

class AudioPlayExtraHandler {
  public:
    static AudioPlayExtraHandler& Instance();

    void ExecuteExtraHandle(int32_t handleId, uint32_t playingId);

    // The parsers report a bad value and give 0 for it.
    void ParseClipTypeParam(std::string_view value, int32_t handleId, int32_t& groupType,
                            int32_t& clipTypeValue) const;
    int32_t ParseGroupTypeValue(std::string_view value, int32_t handleId) const;
    float ParseTimeParam(std::string_view value, int32_t handleId) const;
    float ParseVolumeParam(std::string_view value, int32_t handleId) const;

    void HandleReduceVolumeByClipType(const SoundExtraHandleData& data, uint32_t playingId);
    void HandleReduceVolumeByGroupType(const SoundExtraHandleData& data, uint32_t playingId);
    void HandleStopPlayByClipType(const SoundExtraHandleData& data, uint32_t playingId);
    void HandleStopPlayByGroupType(const SoundExtraHandleData& data, uint32_t playingId);
};

}  // namespace dh
