#pragma once
// Game-wide constants.
#include <cstdint>

namespace dh {

struct CommonUtils {
    // Game items whose table entries list the cards to mark as unlocked.
    static constexpr int32_t CardDescSpecialGameItemId1 = 3001;
    static constexpr int32_t CardDescSpecialGameItemId2 = 3002;
};

}  // namespace dh
