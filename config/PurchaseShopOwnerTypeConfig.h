/*
 * Loads owner-type labels and finds them by owner type. Records are stored under Id, so
 * GetInfoByOwnerType walks the table instead of using the key.
 */
#pragma once
// Owner-type labels of the shop.
#include <string_view>

#include "config/ConfigReader.h"

namespace dh {

struct PurchaseShopOwnerTypeData {
    int32_t Id = 0;
    int32_t OwnerType = 0;
    std::string_view Name;  // views the table's text
    int32_t ShowId = 0;
};

class PurchaseShopOwnerTypeConfig : public ConfigReader<PurchaseShopOwnerTypeData> {
  public:
    // A virtual call made in a constructor runs this class's own override, so a further derived
    // class could not change the path here.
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
        d->Id = ParseInt(Cell(items, id_));
        d->OwnerType = ParseInt(Cell(items, ownerType_));
        d->Name = Cell(items, name_);
        d->ShowId = ParseInt(Cell(items, showId_));
        // Read before the move, since d may already be empty by the time the call's other argument
        // is evaluated.
        const int32_t id = d->Id;
        AddConfig(id, std::move(d));
    }

  private:
    const Column id_ = DeclareColumn("Id");
    const Column ownerType_ = DeclareColumn("OwnerType");
    const Column name_ = DeclareColumn("Name");
    const Column showId_ = DeclareColumn("ShowId");
};

}  // namespace dh
