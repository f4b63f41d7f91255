/*
 * Adds a sound state record for a row and lists it under its state group as well.
 */
#include "config/SoundStateConfig.h"

namespace dh {

void SoundStateConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->StateName = Cell(items, stateName_);
    data->StateGroupName = Cell(items, stateGroupName_);
    data->GroupID = ParseInt(Cell(items, groupId_));
    const std::string_view key = data->StateName;
    SoundStateData* added = AddConfig(key, std::move(data));
    // A row that AddConfig turns down gives null and must not enter a group's list, which holds
    // pointers to stored records.
    if (!added) return;
    if (auto* list = StateGroupDic.Find(added->StateGroupName))
        list->push_back(added);
    else
        StateGroupDic.Add(added->StateGroupName, {added});
}

}  // namespace dh
