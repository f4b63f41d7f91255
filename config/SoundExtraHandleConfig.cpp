#include "config/SoundExtraHandleConfig.h"

namespace dh {

void SoundExtraHandleConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->HandleID = ParseInt(Field(items, "HandleID"));
    data->ExtraHandleType = ParseInt(Field(items, "ExtraHandleType"));
    data->ExtraHandleParam1 = Field(items, "ExtraHandleParam1");
    data->ExtraHandleParam2 = Field(items, "ExtraHandleParam2");
    data->ExtraHandleParam3 = Field(items, "ExtraHandleParam3");
    data->ExtraHandleParam4 = Field(items, "ExtraHandleParam4");
    const int32_t id = data->HandleID;
    AddConfig(id, std::move(data));
}

}  // namespace dh
