#include "config/SoundGroupConfig.h"

namespace dh {

void SoundGroupConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->GroupID = ParseInt(Field(items, "GroupID"));
    data->GroupType = ParseInt(Field(items, "GroupType"));
    std::string_view clips = Field(items, "AudioClipsIds");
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
