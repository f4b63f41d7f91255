/*
 * Turns shop rows into records and answers lookup, price and filter questions about them. parseCsv
 * fills one record per row; AfterParse then indexes the entries that sell a single game item, and
 * GetPurchaseIdByGameId, GetOriginalPrice and GetDiscount rely on that index. Two process-wide
 * callbacks supply platform and language: the platform is read while the index is built, so it
 * must be set before loading, while the language is read for each real-money price text.
 * ClearRecords drops the index and the cached pointer list together with the records.
 */
#include "config/PurchaseShopConfig.h"

#include <cmath>

#include "config/ConfigManager.h"
#include "config/GameItemConfig.h"
#include "core/StringHelper.h"

namespace dh {
namespace {

// What the shop asks its surroundings: handed in once for the process by the layers above,
// which answer from the running engine.
struct Queries {
    std::function<bool()> desktop;
    std::function<std::string()> language;
};

// The function-local static is constructed on first use, so a setter called during static
// initialisation elsewhere still finds it ready.
Queries& TheQueries() {
    static Queries queries;
    return queries;
}

std::function<bool()>& DesktopQuery() {
    return TheQueries().desktop;
}

std::function<std::string()>& LanguageQuery() {
    return TheQueries().language;
}

// A short or empty cell reads as 0 instead of indexing past its end: the list [1] gives currency 1
// and amount 0.
int32_t At(CellList<int32_t> pair, size_t i) {
    return i < pair.size() ? pair[i] : 0;
}

// The value must be the sole element; a list holding "1" and "2" does not match "1".
bool IsExactly(CellList<std::string_view> list, std::string_view value) {
    return list.size() == 1 && list[0] == value;
}

}  // namespace

int32_t PurchaseShopData::GetPrice(int32_t& price) const {
    // Currency and amount come from the same pair, so a new price is never combined with the list
    // price's currency. A NewPrice that is not exactly two elements long is ignored as a whole.
    const CellList<int32_t> pair = HasNewPrice() ? NewPrice : PercentagePrice;
    price = At(pair, 1);
    return At(pair, 0);
}

int32_t PurchaseShopData::GetOriginPrice(int32_t& price) const {
    price = At(PercentagePrice, 1);
    return At(PercentagePrice, 0);
}

float PurchaseShopData::GetDiscount() const {
    const int32_t list = At(PercentagePrice, 1);
    // HasNewPrice guarantees the element NewPrice[1] needs below, and the zero test keeps the
    // division defined. A list price of 1,40 with a new price of 1,30 gives 0.75.
    if (!HasNewPrice() || list == 0) return 1.0f;
    return static_cast<float>(NewPrice[1]) / static_cast<float>(list);
}

void PurchaseShopConfig::SetIsDesktopBuild(std::function<bool()> query) {
    DesktopQuery() = std::move(query);
}

void PurchaseShopConfig::SetLanguage(std::function<std::string()> query) {
    LanguageQuery() = std::move(query);
}

void PurchaseShopConfig::parseCsv(TableRow items) {
    auto d = NewRecord();
    d->Id = ParseInt(Cell(items, id_));
    d->Name = Cell(items, name_);
    d->Exchange = TextList(Cell(items, exchange_), ',');
    d->GameItem_ID = IntList(Cell(items, gameItemId_), ',');
    d->Givings = IntList(Cell(items, givings_), ',');
    d->OwnerType = ParseInt(Cell(items, ownerType_));
    d->NewPrice = IntList(Cell(items, newPrice_), ',');
    d->PercentagePrice = IntList(Cell(items, listPrice_), ',');
    d->CandyReward = ParseInt(Cell(items, candyReward_));
    d->CandyNum = ParseInt(Cell(items, candyNum_));
    d->ItemDesc = Cell(items, itemDesc_);
    d->ShopIcon = Cell(items, shopIcon_);
    d->DetIcon = Cell(items, detIcon_);
    d->RewardTips = Cell(items, rewardTips_);
    d->RewardIcon = Cell(items, rewardIcon_);
    d->ProductId = Cell(items, productId_);
    d->IsIgnore = ParseInt(Cell(items, isIgnore_));
    d->TagId = IntList(Cell(items, tagId_), ',');
    d->ShelfType = ParseInt(Cell(items, shelfType_));
    d->ShelfIndex = ParseInt(Cell(items, shelfIndex_));
    d->PreRecommend = ParseInt(Cell(items, preRecommend_));
    d->discountRecommend = ParseInt(Cell(items, onSalePreRecommend_));
    d->isNew = ParseInt(Cell(items, isNew_));
    d->PvPType = ParseInt(Cell(items, pvpType_));
    d->BothSell = ParseInt(Cell(items, bothSell_));
    // The id is copied out first because d is moved from in the next call, and the order in which
    // arguments are evaluated is not fixed.
    const int32_t id = d->Id;
    AddConfig(id, std::move(d));
}

void PurchaseShopConfig::AfterParse() {
    // An engaged map, even an empty one, marks the index as built; ClearRecords resets it so that
    // the next load builds it again.
    if (gameId2PurchaseId_) return;
    gameId2PurchaseId_.emplace();
    const bool desktop = DesktopQuery() && DesktopQuery()();
    for (const auto& [id, entry] : configs) {
        if (IsCheckTag(*entry)) continue;
        // A nonzero BothSell exempts an entry from the platform split. Otherwise the desktop build
        // keeps ids from 10000 up and the phone build keeps those below.
        if (entry->BothSell == 0 && (desktop ? entry->Id < 10000 : entry->Id >= 10000)) continue;
        // Bundles are left out because the index answers which entry sells an item alone; game
        // item 1 is left out as well.
        if (entry->GameItem_ID.size() != 1 || entry->GameItem_ID[0] == 1) continue;
        const int32_t item = entry->GameItem_ID[0];
        // try_emplace leaves an existing mapping untouched, so the entry met first keeps the item
        // and later ones are only logged.
        auto [it, added] = gameId2PurchaseId_->try_emplace(item, entry->Id);
        if (!added)
            engine::Log::Error("config:" + configPath() + " game item " + std::to_string(item) +
                               " is sold alone by entries " + std::to_string(it->second) + " and " +
                               std::to_string(entry->Id) + "; keeping " +
                               std::to_string(it->second));
    }
}

void PurchaseShopConfig::ClearRecords() {
    gameId2PurchaseId_.reset();
    // The cached list holds raw pointers to the records, so it must not outlive them.
    purchaseItems.clear();
    ConfigReader::ClearRecords();
}

PurchaseShopData* PurchaseShopConfig::Entry(int32_t id) const {
    const auto* found = configs.Find(id);
    return found ? found->get() : nullptr;
}

const std::vector<PurchaseShopData*>& PurchaseShopConfig::GetAllList() const {
    // The list is filled on first use and refilled when the record count differs. Callers get a
    // reference to the cache itself, so ClearRecords empties what they hold.
    if (purchaseItems.size() != configs.size()) purchaseItems = GetAllDataList();
    return purchaseItems;
}

std::vector<PurchaseShopData*> PurchaseShopConfig::GetShopDataWithFilter(
    const Filter& filter) const {
    std::vector<PurchaseShopData*> out;
    for (PurchaseShopData* d : GetAllList())
        if (!filter || !filter(*d)) out.push_back(d);
    return out;
}

PurchaseShopData* PurchaseShopConfig::GetDataByExchange(std::string_view exchange) const {
    if (exchange.empty()) return nullptr;
    for (const auto& [id, d] : configs)
        if (IsExactly(d->Exchange, exchange)) return d.get();
    return nullptr;
}

PurchaseShopData* PurchaseShopConfig::GetDataByGameItemId(int32_t gameItemId) const {
    if (gameItemId == 0) return nullptr;
    for (const auto& [id, d] : configs)
        if (d->Id <= 10000 && d->GameItem_ID.size() == 1 && d->GameItem_ID[0] == gameItemId)
            return d.get();
    return nullptr;
}

int32_t PurchaseShopConfig::GetPurchaseIdByGameId(int32_t gameId) const {
    // 0 means no entry, both before the index is built and for an item that is not sold alone.
    if (!gameId2PurchaseId_) return 0;
    auto it = gameId2PurchaseId_->find(gameId);
    return it == gameId2PurchaseId_->end() ? 0 : it->second;
}

bool PurchaseShopConfig::IsFilterItem(const PurchaseShopData& data) {
    if (data.OwnerType == 2) {
        for (const char* e : {"1", "2", "3", "4"})
            if (IsExactly(data.Exchange, e)) return true;
    }
    return IsExactly(data.Exchange, "c");
}

bool PurchaseShopConfig::IsCheckTag(const PurchaseShopData& data) {
    return data.TagId.size() == 1 && (data.TagId[0] == 11 || data.TagId[0] == 12);
}

// A single item costs its current amount, whatever the currency. A bundle costs its list amount
// scaled by its own discount, rounded down, and gives 0 when it has no new price.
int32_t PurchaseShopConfig::GetCandyPrice(const PurchaseShopData& data) const {
    int32_t price = 0;
    data.GetPrice(price);
    if (data.GameItem_ID.size() == 1) return price;
    if (!data.HasNewPrice()) return 0;
    // Single precision on purpose: 13 against 22 gives 12.
    const float discount = data.GetDiscount();
    const float product = discount * static_cast<float>(At(data.PercentagePrice, 1));
    return static_cast<int32_t>(std::floor(product));
}

// Adds up the list amounts of the entries that sell each item alone: items listed at 30 and 40
// give 70. Items without such an entry add nothing, and the platform choice made in AfterParse
// decides which entries count.
int32_t PurchaseShopConfig::GetOriginalPrice(const PurchaseShopData& data) const {
    int32_t sum = 0;
    for (int32_t item : data.GameItem_ID) {
        if (const PurchaseShopData* single = Entry(GetPurchaseIdByGameId(item)))
            sum += At(single->PercentagePrice, 1);
    }
    return sum;
}

// Compares with buying the items one by one, unlike the record's own GetDiscount, which compares
// with its list price. A bundle at 35 whose items cost 70 alone gives 0.5.
float PurchaseShopConfig::GetDiscount(const PurchaseShopData& data) const {
    const int32_t original = GetOriginalPrice(data);
    if (original == 0) return 1.0f;
    return static_cast<float>(GetCandyPrice(data)) / static_cast<float>(original);
}

int32_t PurchaseShopConfig::GetNumWithAllCandyItem() const {
    int32_t sum = 0;
    for (const auto& [id, d] : configs) {
        // The list price's currency decides what is counted, even where GetCandyPrice then uses
        // the new price.
        if (d->PercentagePrice.empty() || d->PercentagePrice[0] != 1) continue;
        if (IsFilterItem(*d) || IsCheckTag(*d)) continue;
        sum += GetCandyPrice(*d);
    }
    return sum;
}

std::string PurchaseShopConfig::GetShowPrice(const PurchaseShopData& data) const {
    if (data.PercentagePrice.size() != 2) return "0";
    int32_t amount = 0;
    const int32_t currency = data.GetPrice(amount);
    if (currency != 0) return StringHelper::ToString_NoGC(amount);
    // Hundredths become whole units and the fraction is dropped: an amount of 1250 shows as CNY12.
    const auto n = static_cast<int64_t>(std::floor(amount * 0.01));
    const std::string language = LanguageQuery() ? LanguageQuery()() : std::string();
    return StringHelper::Format_NoGC(language == "zh-cn" ? "{0}元" : "CNY{0}", n);
}

std::vector<std::string> PurchaseShopConfig::GetPurchases() const {
    std::vector<std::string> list;
    list.reserve(8);
    for (const auto& [id, d] : configs) {
        if (d->PercentagePrice.empty() || d->PercentagePrice[0] != 0) continue;
        if (d->IsIgnore == 1 || d->ProductId.empty()) continue;
        list.emplace_back(d->ProductId);
    }
    return list;
}

PurchaseShopData* PurchaseShopConfig::GetMonthDiscount() const {
    for (PurchaseShopData* d : GetAllList())
        if (d->IsIgnore == 0 && d->OwnerType == 5) return d;
    return nullptr;
}

PurchaseShopData* PurchaseShopConfig::GetCheaperItem(const PurchaseShopData& data) const {
    // Only an entry selling one item can be covered by the month entry; bundles get null even if
    // all their items are in it.
    if (data.GameItem_ID.size() != 1) return nullptr;
    PurchaseShopData* month = GetMonthDiscount();
    if (!month) return nullptr;
    for (int32_t item : month->GameItem_ID)
        if (item == data.GameItem_ID[0]) return month;
    return nullptr;
}

PurchaseShopData* PurchaseShopConfig::GetCfgByProductId(std::string_view ProductId) const {
    for (const auto& [id, d] : configs)
        if (d->ProductId == ProductId) return d.get();
    return nullptr;
}

bool PurchaseShopConfig::IsOnlyContainPvPShop(int32_t id) const {
    const PurchaseShopData* entry = GetInfoById(id);
    if (!entry) return false;
    GameItemConfig* items = ConfigManager::Instance().GetConfig<GameItemConfig>();
    // One unknown or non-PvP item is enough for false, and without the item table every item is
    // unknown. An entry that lists no items passes.
    for (int32_t item : entry->GameItem_ID) {
        const GameItemData* data = items ? items->GetInfoById(item) : nullptr;
        if (!data || data->isPvp == 0) return false;
    }
    return true;
}

std::vector<std::string> PurchaseShopConfig::GetContents(const std::vector<int32_t>&) const {
    return {};
}

std::string PurchaseShopConfig::GetContent(const PurchaseShopData&, std::string_view) const {
    return {};
}

}  // namespace dh
