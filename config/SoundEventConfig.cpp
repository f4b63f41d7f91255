#include "config/SoundEventConfig.h"

#include "core/StringHelper.h"

namespace dh {

void SoundEventConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->EventName = Field(items, "EventName");
    data->CanBeBreak = ParseInt(Field(items, "CanBeBreak")) == 1;
    const int32_t maxCount = ParseInt(Field(items, "TogetherPlayMaxCount"));
    data->TogetherPlayMaxCount = maxCount == 0 ? 1 : maxCount;
    for (int32_t i = 1; i <= GroupCount; ++i) {
        const int32_t groupId =
            ParseInt(Field(items, StringHelper::Format_NoGC("{0}{1}", GroupIDPrefix, i)));
        if (groupId == 0) continue;
        SoundEventGroupData group;
        group.GroupID = groupId;
        group.EventHandleType =
            ParseInt(Field(items, StringHelper::Format_NoGC("{0}{1}", EventHandleTypePrefix, i)));
        group.EventHandleValue = Field(
            items, StringHelper::Format_NoGC("{0}{1}{2}", EventHandleTypePrefix, i, ValueSuffix));
        data->GroupDataList.push_back(std::move(group));
    }
    std::string key = data->EventName;
    AddConfig(std::move(key), std::move(data));
}

}  // namespace dh
