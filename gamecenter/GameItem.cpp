/*
 * Keeps an item's count, expiry and table row.
 */
#include "gamecenter/GameItem.h"

#include "config/ConfigManager.h"
#include "config/GameItemConfig.h"
#include "core/TimeMgr.h"

namespace dh {

GameItem::~GameItem() {
    if (timer) timer->Stop();
}

// A date of 0 or less means no expiry; otherwise the item is already expired at the exact second
// of its date.
bool GameItem::IsOKAt(int64_t serverNow) const {
    return data.num > 0 && (data.date <= 0 || serverNow < data.date);
}

bool GameItem::IsOK() const {
    return IsOKAt(TimeMgr::Instance().Now());
}

const GameItemData* GameItem::cfg() {
    if (!_cfg) _cfg = ConfigManager::Instance().GetGameItemConfigById(data.id);
    return _cfg;
}

// With 3 held, taking 5 stores 0 and returns -2.
int32_t GameItem::ReduceNum(int32_t num) {
    int32_t left = data.num - num;
    data.num = left < 0 ? 0 : left;
    return left;
}

}  // namespace dh
