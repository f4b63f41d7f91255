#pragma once
// The sound group table, keyed by GroupID.
#include "config/ConfigReader.h"

namespace dh {

struct SoundGroupData {
    int32_t GroupID = 0;
    int32_t GroupType = 0;            // a SoundGroupType value
    CellList<int32_t> AudioClipsIds;  // in playing order; never empty; in the list storage
};

class SoundGroupConfig : public ConfigReader<SoundGroupData> {
  public:
    SoundGroupConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundGroup.csv"); }
    // An empty AudioClipsIds, or a piece of it that is not an integer, rejects the row.
    void parseCsv(TableRow items) override;

  private:
    const Column groupId_ = DeclareColumn("GroupID");
    const Column groupType_ = DeclareColumn("GroupType");
    const Column audioClipsIds_ = DeclareColumn("AudioClipsIds");
};

}  // namespace dh
