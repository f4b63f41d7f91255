#pragma once
// Owner-type labels of the shop.
#include <string>

#include "config/ConfigReader.h"

namespace dh {

struct PurchaseShopOwnerTypeData {
    int32_t Id = 0;
    int32_t OwnerType = 0;
    std::string Name;
    int32_t ShowId = 0;
};

class PurchaseShopOwnerTypeConfig : public ConfigReader<PurchaseShopOwnerTypeData> {
  public:
    PurchaseShopOwnerTypeConfig() { initConfigPath(); }

    // The first record (file order) with that owner type, or null.
    PurchaseShopOwnerTypeData* GetInfoByOwnerType(int32_t ownerType) const {
        for (const auto& [id, d] : configs)
            if (d->OwnerType == ownerType) return d.get();
        return nullptr;
    }

  protected:
    void initConfigPath() override { SetPath("/Config/PurchaseShopOwnerType.csv"); }
    void parseCsv(TableRow items) override {
        auto d = NewRecord();
        d->Id = ParseInt(Field(items, "Id"));
        d->OwnerType = ParseInt(Field(items, "OwnerType"));
        d->Name = Field(items, "Name");
        d->ShowId = ParseInt(Field(items, "ShowId"));
        const int32_t id = d->Id;
        AddConfig(id, std::move(d));
    }
};

}  // namespace dh
