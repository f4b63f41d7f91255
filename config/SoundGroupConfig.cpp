#include "config/SoundGroupConfig.h"

namespace dh {

void SoundGroupConfig::parseCsv(std::span<const std::string> items) {
    auto data = std::make_unique<SoundGroupData>();
    data->GroupID = ParseInt(Field(items, "GroupID"));
    data->GroupType = ParseInt(Field(items, "GroupType"));
    const std::string& clips = Field(items, "AudioClipsIds");
    std::string bad;
    if (clips.empty()) {
        RejectRow("empty AudioClipsIds", clips);
        return;
    }
    if (!TryParseInts(clips, '|', data->AudioClipsIds, bad)) {
        RejectRow("bad AudioClipsIds piece \"" + bad + "\" in", clips);
        return;
    }
    const int32_t id = data->GroupID;
    AddConfig(id, std::move(data));
}

}  // namespace dh
