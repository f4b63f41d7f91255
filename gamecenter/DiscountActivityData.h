#pragma once
// The current discount activity from the login answer.
#include <cstdint>
#include <vector>

namespace dh {

struct ActivityPurchasePriceData {
    int32_t purchaseId = 0;
    int32_t singlePrice = 0;
    int32_t collectionPrice = 0;
};

struct DiscountActivityData {
    int32_t activityId = 0;
    int64_t startTime = 0;  // Unix seconds
    int64_t endTime = 0;
    std::vector<ActivityPurchasePriceData> purchasePrices;

    // id < 0: any real activity; 0: any; > 0: that activity. And the device clock within
    // start..end.
    bool IsActivityValid(int32_t id) const;
    bool IsActivityValidAt(int32_t id, int64_t deviceNow) const;
    // Seconds from the server's now to the end.
    int64_t GetRemainTime() const;
    // The shop entry's new price when it has one, else this activity's price for it
    // (collection or single), else the entry's price; 0 for an unknown entry.
    int32_t GetPrice(int32_t id, bool collection) const;
    // The activity price of a shop entry, or nullptr.
    const ActivityPurchasePriceData* FindPrice(int32_t purchaseId) const;
};

}  // namespace dh
