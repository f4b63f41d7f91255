#pragma once
// Tag labels of the shop. Tags 11 and 12 are check tags.
#include <string>

#include "config/ConfigReader.h"

namespace dh {

struct PurchaseShopTagIdData {
    int32_t Id = 0;
    int32_t TagId = 0;
    std::string Name;
};

class PurchaseShopTagIdConfig : public ConfigReader<PurchaseShopTagIdData> {
  public:
    PurchaseShopTagIdConfig() { initConfigPath(); }

    // The first record (file order) with that tag, or null.
    PurchaseShopTagIdData* GetInfoByTagId(int32_t tagId) const {
        for (const auto& [id, d] : configs)
            if (d->TagId == tagId) return d.get();
        return nullptr;
    }
    static bool IsCheckTag(int32_t tagId) { return tagId == 11 || tagId == 12; }

  protected:
    void initConfigPath() override { SetPath("/Config/PurchaseShopTagId.csv"); }
    void parseCsv(TableRow items) override {
        auto d = NewRecord();
        d->Id = ParseInt(Field(items, "Id"));
        d->TagId = ParseInt(Field(items, "TagId"));
        d->Name = Field(items, "Name");
        const int32_t id = d->Id;
        AddConfig(id, std::move(d));
    }
};

}  // namespace dh
