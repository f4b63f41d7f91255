/*
 * Keeps the player's items by id, fills them from answer elements and announces the usable ones to
 * script and signal listeners. Each announcement also renews the item's expiry timer, which later
 * dispatches the expire signal. Entries are shared pointers, so a caller may hold one after it
 * leaves the store.
 */
#include "gamecenter/GameItemMgr.h"

#include "config/GameItemConfig.h"
#include "core/LogUtility.h"
#include "core/TimeMgr.h"
#include "engine/core/Services.h"

namespace dh {

GameItemMgr& GameItemMgr::Instance() {
    return engine::Services::Current().Get<GameItemMgr>();
}

// Replaces the store's contents; null data leaves it empty.
void GameItemMgr::InitData(const Json* datas) {
    // Entries leaving the store take their expiry timers with them.
    for (auto& [id, entry] : gameItems)
        if (entry->timer) entry->timer->Stop();
    gameItems.clear();
    if (datas) AddItems(datas);
}

// Merges into the store: an id already present keeps its object and gets new data, so pointers
// held elsewhere see the update. Elements that don't look like items are skipped.
void GameItemMgr::AddItems(const Json* datas) {
    if (!datas || !datas->is_array()) return;
    for (const Json& element : *datas) {
        if (!LoginGameItem::IsItemElement(element)) continue;
        ItemPtr entry = GetOrCreateItem(ProtoParse::GetInt(&element, "id", 0));
        entry->Parser(element);
        if (entry->IsOK()) NotifyItem(entry);
    }
}

// Listeners run before the timer is renewed. The script is told "id|count", for example "12|3",
// and only when the item has a table row.
void GameItemMgr::NotifyItem(const ItemPtr& entry) {
    caches[entry->data.id] = entry;
    if (const GameItemData* row = entry->cfg(); row && scriptCall_)
        scriptCall_("OriginModeItemCountChange",
                    std::to_string(row->Id) + "|" + std::to_string(entry->Num()));
    SignalFactory::Create<NotifyItemSignal>().Dispatch(entry.get());
    // The old timer must go first, or it would still fire at the previous date.
    if (entry->timer) {
        entry->timer->Stop();
        entry->timer.reset();
    }
    TimeMgr& clock = TimeMgr::Instance();
    int64_t now = clock.Now();
    if (now < entry->data.date) {
        // The entry owns its timer, so a strong pointer in the callback could keep both alive in a
        // cycle.
        std::weak_ptr<GameItem> weak = entry;
        // The delay is the time left: date 1000 at now 940 gives 60.
        entry->timer = clock.AddTimer(false, entry->data.date - now, [weak] {
            if (ItemPtr live = weak.lock())
                SignalFactory::Create<NotifyExpireSignal>().Dispatch(live.get());
        });
    }
}

GameItemMgr::ItemPtr GameItemMgr::GetItem(int32_t id) const {
    auto it = gameItems.find(id);
    return it == gameItems.end() ? nullptr : it->second;
}

// The reference points into the map, so filling an empty slot stores the new item directly.
GameItemMgr::ItemPtr GameItemMgr::GetOrCreateItem(int32_t id) {
    ItemPtr& slot = gameItems[id];
    if (!slot) slot = NewItem(id);
    return slot;
}

GameItemMgr::ItemPtr GameItemMgr::NewItem(int32_t id) {
    auto item = std::make_shared<GameItem>();
    item->data.id = id;
    return item;
}

// Returns the numbers listed in the rows' ItemId, not the store's own ids; duplicates are kept.
std::vector<int32_t> GameItemMgr::GetAllItemsByType(int32_t type) {
    std::vector<int32_t> out;
    for (auto& [id, entry] : gameItems) {
        if (!entry->IsOK()) continue;
        const GameItemData* row = entry->cfg();
        if (!row || row->ItemType != type) continue;
        for (std::string_view text : row->ItemId) {
            int32_t value = 0;
            if (ProtoParse::ParseInt32(text, value))
                out.push_back(value);
            else
                LogUtility::LogWarningFormat("GetAllItemByType {0}------>{1}", row->Id, text);
        }
    }
    return out;
}

// A missing item counts as zero held: using 3 returns -3.
int32_t GameItemMgr::UseItemBack(int32_t id, int32_t count) {
    ItemPtr entry = GetItem(id);
    return entry ? entry->ReduceNum(count) : -count;
}

}  // namespace dh
