#include "config/SoundAudioClipConfig.h"

namespace dh {

void SoundAudioClipConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->ClipID = ParseInt(Field(items, "ClipID"));
    data->AssetsName = Field(items, "AssetsName");
    data->ClipTypeValue = ParseInt(Field(items, "ClipTypeValue"));
    data->Volume = ParseFloat(Field(items, "Volume"));
    data->Pitch = ParseFloat(Field(items, "Pitch"));
    data->IsLoop = ParseInt(Field(items, "IsLoop")) == 1;
    data->Priority = ParseInt(Field(items, "Priority"));
    data->DelayTime = ParseFloat(Field(items, "DelayTime"));
    data->EarlyTime = ParseFloat(Field(items, "EarlyTime"));
    data->FadeInTime = ParseFloat(Field(items, "FadeInTime"));
    data->FadeOutTime = ParseFloat(Field(items, "FadeOutTime"));
    std::string_view handles = Field(items, "ExtraHandleIds");
    if (!handles.empty()) {
        std::vector<int32_t> ids;
        std::string bad;
        if (!TryParseInts(handles, '|', ids, bad)) {
            RejectRow("bad ExtraHandleIds piece \"" + bad + "\" in", handles);
            return;
        }
        data->ExtraHandleIds = std::move(ids);
    }
    const int32_t id = data->ClipID;
    AddConfig(id, std::move(data));
}

}  // namespace dh
