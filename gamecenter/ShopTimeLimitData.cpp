#include "gamecenter/ShopTimeLimitData.h"

#include "core/TimeMgr.h"

namespace dh {

const TimeLimitShopItemData* ShopTimeLimitData::Find(int32_t id) const {
    if (!limitItems) return nullptr;
    for (const auto& item : *limitItems)
        if (item.purchaseId == id) return &item;
    return nullptr;
}

// Both ends and now convert to local date-times with the same fixed offset, so comparing the
// Unix seconds gives the same answer.
bool ShopTimeLimitData::IsItemValidAt(int32_t id, bool defaultValid, int64_t now) const {
    if (!limitItems || limitItems->empty()) return defaultValid;
    const TimeLimitShopItemData* item = Find(id);
    if (!item) return defaultValid;
    return item->startTime <= now && now <= item->endTime;
}

bool ShopTimeLimitData::IsItemValid(int32_t id, bool defaultValid) const {
    return IsItemValidAt(id, defaultValid, TimeMgr::Instance().Now());
}

int64_t ShopTimeLimitData::GetRemainTime(int32_t id) const {
    const TimeLimitShopItemData* item = Find(id);
    return item ? item->endTime - TimeMgr::Instance().Now() : 0;
}

}  // namespace dh
