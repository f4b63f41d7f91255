#pragma once
// The sound clip table, keyed by ClipID.
#include <optional>
#include <string_view>

#include "config/ConfigReader.h"

namespace dh {

// Text and list cells view the table's text and list storage (see ConfigReader).
struct SoundAudioClipData {
    int32_t ClipID = 0;
    std::string_view AssetsName;  // the asset is "Audio/" + AssetsName + ".mp3"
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
    std::optional<CellList<int32_t>> ExtraHandleIds;
};

class SoundAudioClipConfig : public ConfigReader<SoundAudioClipData> {
  public:
    SoundAudioClipConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundAudioClip.csv"); }
    // A piece of ExtraHandleIds that is not an integer rejects the row.
    void parseCsv(TableRow items) override;

  private:
    const Column clipId_ = DeclareColumn("ClipID");
    const Column assetsName_ = DeclareColumn("AssetsName");
    const Column clipTypeValue_ = DeclareColumn("ClipTypeValue");
    const Column volume_ = DeclareColumn("Volume");
    const Column pitch_ = DeclareColumn("Pitch");
    const Column isLoop_ = DeclareColumn("IsLoop");
    const Column priority_ = DeclareColumn("Priority");
    const Column delayTime_ = DeclareColumn("DelayTime");
    const Column earlyTime_ = DeclareColumn("EarlyTime");
    const Column fadeInTime_ = DeclareColumn("FadeInTime");
    const Column fadeOutTime_ = DeclareColumn("FadeOutTime");
    const Column extraHandleIds_ = DeclareColumn("ExtraHandleIds");
};

}  // namespace dh
