#pragma once
// The sound state table, keyed by StateName, with the states of every state group.
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigReader.h"
#include "config/OrderedMap.h"

namespace dh {

struct SoundStateData {
    std::string StateName;
    std::string StateGroupName;
    int32_t GroupID = 0;
};

class SoundStateConfig : public ConfigReader<SoundStateData> {
  public:
    SoundStateConfig() { initConfigPath(); }

    // The states of a state group in file order, or null for a group no state uses.
    const std::vector<SoundStateData*>* GetStateGroupList(std::string_view stateGroupName) const {
        return StateGroupDic.Find(std::string(stateGroupName));
    }

    OrderedMap<std::string, std::vector<SoundStateData*>> StateGroupDic;

    void ClearConfig() override {
        StateGroupDic.clear();
        ConfigReader::ClearConfig();
    }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundState.csv"); }
    void parseCsv(TableRow items) override;
};

}  // namespace dh
