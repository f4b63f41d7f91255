/*
 * Each getter reads one fixed ID and falls back to a built-in number while the table has no such
 * row.
 */
#pragma once
// Integer settings keyed by ID. Not registered with ConfigManager.
#include <map>
#include <string>
#include <vector>

#include "config/ConfigReader.h"

namespace dh {

struct CommonData {
    int32_t ID = 0;
    int32_t Value = 0;
};

class CommonConfig : public ConfigReader<CommonData> {
  public:
    CommonConfig() { initConfigPath(); }

    // The fallback covers only an absent ID: a row whose Value is not a number gives 0, not 999.
    int32_t GetMaxStrength() const { return ValueOr(2, 999); }
    int32_t GetInitStrength() const { return ValueOr(3, 240); }
    int32_t GetStrengthAddTimelong() const { return ValueOr(4, 300); }

    std::map<std::string, std::vector<CommonData>> HandleDic;

  protected:
    void initConfigPath() override { SetPath("/Config/CommonConfig.csv"); }
    void parseCsv(TableRow items) override;

  private:
    int32_t ValueOr(int32_t id, int32_t fallback) const;

    const Column id_ = DeclareColumn("ID");
    const Column value_ = DeclareColumn("Value");
};

}  // namespace dh
