#pragma once
// The sound event table: what a named event plays, keyed by EventName.
#include <string>
#include <vector>

#include "config/ConfigReader.h"

namespace dh {

struct SoundEventGroupData {
    int32_t GroupID = 0;
    int32_t EventHandleType = 0;  // a SoundEventHandleType value
    std::string EventHandleValue;
};

struct SoundEventData {
    std::string EventName;
    bool CanBeBreak = false;
    int32_t TogetherPlayMaxCount = 1;
    std::vector<SoundEventGroupData> GroupDataList;
};

class SoundEventConfig : public ConfigReader<SoundEventData> {
  public:
    static constexpr const char* GroupIDPrefix = "GroupID";
    static constexpr const char* EventHandleTypePrefix = "EventHandleType";
    static constexpr const char* ValueSuffix = "_Value";
    static constexpr int32_t GroupCount = 2;

    SoundEventConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundEvent.csv"); }
    void parseCsv(TableRow items) override;
};

}  // namespace dh
