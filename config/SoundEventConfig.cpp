/*
 * Builds a sound event record from a row, packing its numbered group columns into a list without
 * gaps, and stores it under EventName.
 */
#include "config/SoundEventConfig.h"

#include <algorithm>

#include "core/StringHelper.h"

namespace dh {

SoundEventConfig::GroupColumns SoundEventConfig::DeclareGroup(int32_t number) {
    return GroupColumns{
        DeclareColumn(StringHelper::Format_NoGC("{0}{1}", GroupIDPrefix, number)),
        DeclareColumn(StringHelper::Format_NoGC("{0}{1}", EventHandleTypePrefix, number)),
        DeclareColumn(
            StringHelper::Format_NoGC("{0}{1}{2}", EventHandleTypePrefix, number, ValueSuffix))};
}

void SoundEventConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->EventName = Cell(items, eventName_);
    data->CanBeBreak = ParseInt(Cell(items, canBeBreak_)) == 1;
    const int32_t maxCount = ParseInt(Cell(items, maxCount_));
    // A count of 0, as from an empty cell, becomes 1; a negative one stays as it is.
    data->TogetherPlayMaxCount = maxCount == 0 ? 1 : maxCount;
    std::array<SoundEventGroupData, GroupCount> found;
    size_t count = 0;
    for (const GroupColumns& columns : groups_) {
        const int32_t groupId = ParseInt(Cell(items, columns.id));
        // Unused groups are skipped and later ones move up: ids 0 and 7 give a list with the
        // single entry 7.
        if (groupId == 0) continue;
        found[count++] = {groupId, ParseInt(Cell(items, columns.type)), Cell(items, columns.value)};
    }
    // The groups are gathered in found first, so that the list can be requested at its exact
    // length.
    std::span<SoundEventGroupData> list = NewList<SoundEventGroupData>(count);
    std::copy_n(found.begin(), count, list.begin());
    data->GroupDataList = list;
    const std::string_view key = data->EventName;
    AddConfig(key, std::move(data));
}

}  // namespace dh
