#pragma once
// The item store: every item the answers told us about, and the items the latest answer
// changed. Answers feed it through AddItems; usable entries are announced to the scripts
// ("OriginModeItemCountChange") and by NotifyItemSignal, and their expiry by NotifyExpireSignal.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Signal.h"
#include "gamecenter/GameItem.h"

namespace dh {

class NotifyItemSignal : public Signal<GameItem*> {};
class NotifyExpireSignal : public Signal<GameItem*> {};

enum class GameItemType : int32_t {
    GIT_DLC = 1,
    GIT_HONOR = 2,
    GIT_CARDS = 3,
    GIT_ACT = 4,
    GIT_ACHIEVEMENT = 7,
    GIT_BLESSING = 8,
    GIT_OPTIONCARD = 9,
    GIT_PVP_BP = 100,
    GIT_PVP_CARD_SKIN = 101,
    GIT_PVP_HERO_SKIN = 102,
    GIT_PVP_CHESSBOARD = 103,
    GIT_PVP_HERO_ATTACK_EFFECT = 104,
    GIT_PVP_EMOJI = 105,
    GIT_PVP_RENAME_CARD = 106,
    GIT_PVP_SEASON_EXP = 107,
    GIT_PVP_ROLE_HEAD = 109,
    GIT_PVP_ROLE_HEAD_FRAME = 110,
    GIT_PVP_STICKER = 111,
    GIT_PVP_Second_Coin = 112,
};

class GameItemExtension {
  public:
    template <class E>
    static int32_t ToInt(E itemID) {
        return static_cast<int32_t>(itemID);
    }
};

class GameItemMgr {
  public:
    using ItemPtr = std::shared_ptr<GameItem>;
    // How the store tells the scripts (the Lua host installs it): function name, argument text.
    using ScriptCall = std::function<void(std::string_view function, std::string_view args)>;

    static GameItemMgr& Instance();
    // Installed into the current engine's store.
    static void SetScriptCall(ScriptCall call) { Instance().scriptCall_ = std::move(call); }

    // Empties the store, then adds (no list: only empties).
    void InitData(const Json* datas);
    // Each object element with an "id": parsed into its entry (created when new), announced
    // when usable. Other elements are skipped.
    void AddItems(const Json* datas);
    void MakeNetCaches() { caches.clear(); }
    const std::map<int32_t, ItemPtr>& GetNetCaches() const { return caches; }
    ItemPtr GetItem(int32_t id) const;
    ItemPtr GetOrCreateItem(int32_t id);
    static ItemPtr NewItem(int32_t id);
    std::vector<int32_t> GetAllItemsByType(int32_t type);
    int32_t UseItemBack(int32_t id, int32_t count);

    std::map<int32_t, ItemPtr> gameItems;
    std::map<int32_t, ItemPtr> caches;

  private:
    void NotifyItem(const ItemPtr& entry);
    ScriptCall scriptCall_;
};

}  // namespace dh
