#pragma once
// The sound group table, keyed by GroupID.
#include <string>
#include <vector>

#include "config/ConfigReader.h"

namespace dh {

struct SoundGroupData {
    int32_t GroupID = 0;
    int32_t GroupType = 0;               // a SoundGroupType value
    std::vector<int32_t> AudioClipsIds;  // in playing order; never empty
};

class SoundGroupConfig : public ConfigReader<SoundGroupData> {
  public:
    SoundGroupConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundGroup.csv"); }
    // An empty AudioClipsIds, or a piece of it that is not an integer, rejects the row.
    void parseCsv(TableRow items) override;
};

}  // namespace dh
