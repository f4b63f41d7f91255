#include "config/SoundStateConfig.h"

namespace dh {

void SoundStateConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->StateName = Field(items, "StateName");
    data->StateGroupName = Field(items, "StateGroupName");
    data->GroupID = ParseInt(Field(items, "GroupID"));
    std::string key = data->StateName;
    SoundStateData* added = AddConfig(std::move(key), std::move(data));
    if (!added) return;
    if (auto* list = StateGroupDic.Find(added->StateGroupName))
        list->push_back(added);
    else
        StateGroupDic.Add(added->StateGroupName, {added});
}

}  // namespace dh
