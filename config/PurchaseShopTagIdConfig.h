#pragma once
// Tag labels of the shop. Tags 11 and 12 are check tags.
#include <string_view>

#include "config/ConfigReader.h"

namespace dh {

struct PurchaseShopTagIdData {
    int32_t Id = 0;
    int32_t TagId = 0;
    std::string_view Name;  // views the table's text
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
        d->Id = ParseInt(Cell(items, id_));
        d->TagId = ParseInt(Cell(items, tagId_));
        d->Name = Cell(items, name_);
        const int32_t id = d->Id;
        AddConfig(id, std::move(d));
    }

  private:
    const Column id_ = DeclareColumn("Id");
    const Column tagId_ = DeclareColumn("TagId");
    const Column name_ = DeclareColumn("Name");
};

}  // namespace dh
