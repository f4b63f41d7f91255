#pragma once
// The sound state table, keyed by StateName, with the states of every state group.
#include <string_view>
#include <vector>

#include "config/ConfigReader.h"
#include "config/OrderedMap.h"

namespace dh {

struct SoundStateData {
    std::string_view StateName;  // the names view the table's text
    std::string_view StateGroupName;
    int32_t GroupID = 0;
};

class SoundStateConfig : public ConfigReader<SoundStateData> {
  public:
    SoundStateConfig() { initConfigPath(); }

    // The states of a state group in file order, or null for a group no state uses.
    const std::vector<SoundStateData*>* GetStateGroupList(std::string_view stateGroupName) const {
        return StateGroupDic.Find(stateGroupName);
    }

    // Keys view the table's text, like the records they list.
    OrderedMap<std::string_view, std::vector<SoundStateData*>> StateGroupDic;

  protected:
    void initConfigPath() override { SetPath("/Config/SoundState.csv"); }
    void parseCsv(TableRow items) override;
    void ClearRecords() override {
        StateGroupDic.clear();
        ConfigReader::ClearRecords();
    }

  private:
    const Column stateName_ = DeclareColumn("StateName");
    const Column stateGroupName_ = DeclareColumn("StateGroupName");
    const Column groupId_ = DeclareColumn("GroupID");
};

}  // namespace dh
