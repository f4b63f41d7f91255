#pragma once
// The extra-handle table, keyed by HandleID. The parameters stay text; they are read when the
// handle runs.
#include <string_view>

#include "config/ConfigReader.h"

namespace dh {

struct SoundExtraHandleData {
    int32_t HandleID = 0;
    int32_t ExtraHandleType = 0;         // a SoundExtraHandelType value
    std::string_view ExtraHandleParam1;  // the parameters view the table's text
    std::string_view ExtraHandleParam2;
    std::string_view ExtraHandleParam3;
    std::string_view ExtraHandleParam4;
};

class SoundExtraHandleConfig : public ConfigReader<SoundExtraHandleData> {
  public:
    SoundExtraHandleConfig() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/SoundExtraHandle.csv"); }
    void parseCsv(TableRow items) override;

  private:
    const Column handleId_ = DeclareColumn("HandleID");
    const Column type_ = DeclareColumn("ExtraHandleType");
    const Column param1_ = DeclareColumn("ExtraHandleParam1");
    const Column param2_ = DeclareColumn("ExtraHandleParam2");
    const Column param3_ = DeclareColumn("ExtraHandleParam3");
    const Column param4_ = DeclareColumn("ExtraHandleParam4");
};

}  // namespace dh
