#pragma once
// The extra-handle table, keyed by HandleID. The parameters stay text; they are read when the
// handle runs.
#include <string>

#include "config/ConfigReader.h"

namespace dh {

struct SoundExtraHandleData {
    int32_t HandleID = 0;
    int32_t ExtraHandleType = 0;  // a SoundExtraHandelType value
    std::string ExtraHandleParam1;
    std::string ExtraHandleParam2;
    std::string ExtraHandleParam3;
    std::string ExtraHandleParam4;
};

class SoundExtraHandleConfig : public ConfigReader<SoundExtraHandleData> {
  public:
    SoundExtraHandleConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundExtraHandle.csv"); }
    void parseCsv(TableRow items) override;
};

}  // namespace dh
