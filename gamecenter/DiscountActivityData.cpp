/*
 * Answers whether the discount activity is running, how long it has left and what a shop entry
 * costs under it. Validity is judged by the device clock but remaining time by the server clock,
 * so the two can disagree near the limits.
 */
#include "gamecenter/DiscountActivityData.h"

#include <cmath>

#include "config/ConfigManager.h"
#include "config/PurchaseShopConfig.h"
#include "core/TimeMgr.h"
#include "engine/core/Engine.h"

namespace dh {

// Both ends of the period count as valid. With activityId 5, ids -1, 0 and 5 pass the id test and
// 6 fails.
bool DiscountActivityData::IsActivityValidAt(int32_t id, int64_t deviceNow) const {
    if (id < 0 && activityId == 0) return false;
    if (id > 0 && activityId != id) return false;
    return startTime <= deviceNow && deviceNow <= endTime;
}

bool DiscountActivityData::IsActivityValid(int32_t id) const {
    auto now = static_cast<int64_t>(std::floor(engine::Engine::Current().WallClock()));
    return IsActivityValidAt(id, now);
}

// Negative once the server's time has passed the end.
int64_t DiscountActivityData::GetRemainTime() const {
    return endTime - TimeMgr::Instance().Now();
}

int32_t DiscountActivityData::GetPrice(int32_t id, bool collection) const {
    const PurchaseShopData* entry = ConfigManager::Instance().GetPurchaseShopConfigById(id);
    if (!entry) return 0;
    int32_t price = 0;
    entry->GetPrice(price);
    // This test comes first so that an entry's own new price overrides the activity's price list.
    if (entry->HasNewPrice()) return price;
    if (const ActivityPurchasePriceData* p = FindPrice(id))
        return collection ? p->collectionPrice : p->singlePrice;
    return price;
}

const ActivityPurchasePriceData* DiscountActivityData::FindPrice(int32_t purchaseId) const {
    for (const auto& p : purchasePrices)
        if (p.purchaseId == purchaseId) return &p;
    return nullptr;
}

}  // namespace dh
