/*
 * Builds a sound group record from a row and adds it under GroupID once its clip list has been
 * read.
 */
#include "config/SoundGroupConfig.h"

namespace dh {

void SoundGroupConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->GroupID = ParseInt(Cell(items, groupId_));
    data->GroupType = ParseInt(Cell(items, groupType_));
    std::string_view clips = Cell(items, audioClipsIds_);
    std::string bad;
    if (clips.empty()) {
        RejectRow("empty AudioClipsIds", clips);
        return;
    }
    // The ids go straight into the record; on a bad piece the record is never added, so a
    // half-read list cannot be looked up.
    if (!TryParseInts(clips, '|', data->AudioClipsIds, bad)) {
        RejectRow("bad AudioClipsIds piece \"" + bad + "\" in", clips);
        return;
    }
    const int32_t id = data->GroupID;
    AddConfig(id, std::move(data));
}

}  // namespace dh
