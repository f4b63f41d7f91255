#pragma once
// The sound event table: what a named event plays, keyed by EventName.
#include <array>
#include <string_view>

#include "config/ConfigReader.h"

namespace dh {

// Text and list cells view the table's text and list storage (see ConfigReader).
struct SoundEventGroupData {
    int32_t GroupID = 0;
    int32_t EventHandleType = 0;  // a SoundEventHandleType value
    std::string_view EventHandleValue;
};

struct SoundEventData {
    std::string_view EventName;
    bool CanBeBreak = false;
    int32_t TogetherPlayMaxCount = 1;
    CellList<SoundEventGroupData> GroupDataList;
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

  private:
    // The columns of group i + 1: "GroupID1", "EventHandleType1", "EventHandleType1_Value", ...
    struct GroupColumns {
        Column id, type, value;
    };
    GroupColumns DeclareGroup(int32_t number);

    const Column eventName_ = DeclareColumn("EventName");
    const Column canBeBreak_ = DeclareColumn("CanBeBreak");
    const Column maxCount_ = DeclareColumn("TogetherPlayMaxCount");
    const std::array<GroupColumns, GroupCount> groups_{DeclareGroup(1), DeclareGroup(2)};
};

}  // namespace dh
