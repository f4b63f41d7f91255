/*
 * Builds one sound clip record from a table row and stores it under its ClipID, or rejects the row
 * when its extra-handle list is malformed.
 */
#include "config/SoundAudioClipConfig.h"

namespace dh {

void SoundAudioClipConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->ClipID = ParseInt(Cell(items, clipId_));
    data->AssetsName = Cell(items, assetsName_);
    data->ClipTypeValue = ParseInt(Cell(items, clipTypeValue_));
    data->Volume = ParseFloat(Cell(items, volume_));
    data->Pitch = ParseFloat(Cell(items, pitch_));
    // Just the number 1 means looping; a 2 or an empty cell reads as false.
    data->IsLoop = ParseInt(Cell(items, isLoop_)) == 1;
    data->Priority = ParseInt(Cell(items, priority_));
    data->DelayTime = ParseFloat(Cell(items, delayTime_));
    data->EarlyTime = ParseFloat(Cell(items, earlyTime_));
    data->FadeInTime = ParseFloat(Cell(items, fadeInTime_));
    data->FadeOutTime = ParseFloat(Cell(items, fadeOutTime_));
    std::string_view handles = Cell(items, extraHandleIds_);
    // An empty cell leaves the optional unset, while "3|x" drops the whole row, since the return
    // comes before AddConfig.
    if (!handles.empty()) {
        CellList<int32_t> ids;
        std::string bad;
        if (!TryParseInts(handles, '|', ids, bad)) {
            RejectRow("bad ExtraHandleIds piece \"" + bad + "\" in", handles);
            return;
        }
        data->ExtraHandleIds = ids;
    }
    // The key is copied out first, because data is moved in the same call.
    const int32_t id = data->ClipID;
    AddConfig(id, std::move(data));
}

}  // namespace dh
