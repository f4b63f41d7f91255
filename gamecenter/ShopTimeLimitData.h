#pragma once
// Time-limited shop entries from the login answer.
#include <cstdint>
#include <optional>
#include <vector>

namespace dh {

struct TimeLimitShopItemData {
    int32_t purchaseId = 0;
    int64_t startTime = 0;  // Unix seconds
    int64_t endTime = 0;
};

struct ShopTimeLimitData {
    // Absent when the answer had no list.
    std::optional<std::vector<TimeLimitShopItemData>> limitItems;

    // With no or an empty list: defaultValid. Else the first entry for the id decides
    // (start <= server now <= end); no entry: defaultValid.
    bool IsItemValid(int32_t id, bool defaultValid) const;
    // Seconds from the server's now to the entry's end; 0 without list or entry.
    int64_t GetRemainTime(int32_t id) const;
    // The same tests against a given server time.
    bool IsItemValidAt(int32_t id, bool defaultValid, int64_t now) const;

  private:
    const TimeLimitShopItemData* Find(int32_t id) const;
};

}  // namespace dh
