#pragma once
// The sound clip table, keyed by ClipID.
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigReader.h"

namespace dh {

struct SoundAudioClipData {
    int32_t ClipID = 0;
    std::string AssetsName;  // the asset is "Audio/" + AssetsName + ".mp3"
    int32_t ClipTypeValue = 0;
    float Volume = 0;
    float Pitch = 0;
    bool IsLoop = false;
    int32_t Priority = 0;
    float DelayTime = 0;
    float EarlyTime = 0;
    float FadeInTime = 0;
    float FadeOutTime = 0;
    // HandleIDs of the extra-handle table; none at all for an empty cell.
    std::optional<std::vector<int32_t>> ExtraHandleIds;
};

class SoundAudioClipConfig : public ConfigReader<SoundAudioClipData> {
  public:
    SoundAudioClipConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundAudioClip.csv"); }
    // A piece of ExtraHandleIds that is not an integer rejects the row.
    void parseCsv(TableRow items) override;
};

}  // namespace dh
