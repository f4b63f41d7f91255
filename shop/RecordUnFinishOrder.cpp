/*
 * Keeps a persistent record of orders that were started but not yet confirmed. The map
 * unFinishOrders owns the records, while the list orders holds the ids queued for checking, taken
 * from its back. Adding or removing a record saves the map to the preferences at once, and pausing
 * and resuming the application save and reload it. A confirmation removes its order, and a login
 * change drops the orders that count as finished. Reloading fills the map alone; QueueStoredOrders
 * puts the loaded ids into the queue.
 */
#include "shop/RecordUnFinishOrder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "config/ConfigManager.h"
#include "config/PurchaseShopConfig.h"
#include "core/ApplicationPauseSignal.h"
#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "engine/platform/Preferences.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/Proto.h"
#include "gamecenter/ProtoLogin.h"
#include "sdk/SDKManager.h"

namespace dh {
namespace {

using Json = nlohmann::ordered_json;

constexpr int32_t kCandyItemId = 1;  // the candy currency

const LoginData& Account() {
    return Proto::Instance().Login().LoginData();
}

// Invalid UTF-8 in an id is replaced, because the default error handler would throw while saving.
std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// ------------------------------------------------------------------ UnFinishOrder

bool UnFinishOrder::IsUnFinish() const {
    // The test is relative to the account logged in now: another account's order is reported as
    // not unfinished.
    if (UId != Account().UId) return false;
    if (PurchaseShopId == 0) return false;  // content orders count as finished
    const PurchaseShopData* entry =
        ConfigManager::Instance().GetPurchaseShopConfigById(PurchaseShopId);
    if (!entry) return false;
    const CellList<int32_t> itemIds = entry->GameItem_ID;
    // A pack that lists no items offers nothing to look for in the inventory, so the order stays
    // open.
    if (itemIds.empty()) return true;
    // Candy is held before a pack of it arrives as well, so holding it proves nothing: such an
    // order stays unfinished until its check confirms it (and the record drops it).
    if (std::find(itemIds.begin(), itemIds.end(), kCandyItemId) != itemIds.end()) return true;
    const GameItemMgr& items = GameItemMgr::Instance();
    for (int32_t id : itemIds) {
        auto item = items.GetItem(id);
        // One item that is missing, not OK or has a time above 0 is enough to keep the order open;
        // it is finished when none of its items is in such a state.
        if (!item || !item->IsOK() || item->Data().time > 0) return true;
    }
    return false;
}

std::string UnFinishOrder::ToJson() const {
    Json j = Json::object();
    j["UId"] = UId;
    j["OrderId"] = OrderId;
    j["Dlcs"] = Dlcs;
    j["PurchaseShopId"] = PurchaseShopId;
    j["RetryCount"] = RetryCount;
    return Dump(j);
}

bool UnFinishOrder::FromJson(const std::string& text, UnFinishOrder& out) {
    // Parsing without exceptions turns broken text into a discarded value, which the object check
    // below rejects.
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    // Copies an integer into the field, converted to the field's type. A missing key or another
    // JSON type leaves the field as it was, so a partly readable record still loads.
    auto number = [&](const char* key, auto& field) {
        if (auto it = j.find(key); it != j.end() && it->is_number_integer())
            field = it->get<std::decay_t<decltype(field)>>();
    };
    number("UId", out.UId);
    number("PurchaseShopId", out.PurchaseShopId);
    number("RetryCount", out.RetryCount);
    if (auto it = j.find("OrderId"); it != j.end() && it->is_string())
        out.OrderId = it->get<std::string>();
    if (auto it = j.find("Dlcs"); it != j.end() && it->is_array())
        for (const Json& d : *it)
            if (d.is_string()) out.Dlcs.push_back(d.get<std::string>());
    return true;
}

// ------------------------------------------------------------------ RecordUnFinishOrder

RecordUnFinishOrder& RecordUnFinishOrder::Instance() {
    return engine::Services::Current().Get<RecordUnFinishOrder>(
        [] { return std::unique_ptr<RecordUnFinishOrder>(new RecordUnFinishOrder()); });
}

RecordUnFinishOrder::RecordUnFinishOrder()
    : pauseHandler_(this, &RecordUnFinishOrder::OnApplicationPause),
      loginHandler_(this, &RecordUnFinishOrder::OnLoginStateChange),
      orderConfirmedHandler_(this, &RecordUnFinishOrder::OnOrderConfirmed) {
    orders.reserve(8);
    SignalFactory::Create<ApplicationPauseSignal>().AddListener(pauseHandler_);
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().AddListener(loginHandler_);
    SignalFactory::Create<ProtoLogin::OrderConfirmedSignal>().AddListener(orderConfirmedHandler_);
}

// The handlers are members, so they must leave the three signals before they are destroyed.
RecordUnFinishOrder::~RecordUnFinishOrder() {
    SignalFactory::Create<ApplicationPauseSignal>().RemoveListener(pauseHandler_);
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().RemoveListener(loginHandler_);
    SignalFactory::Create<ProtoLogin::OrderConfirmedSignal>().RemoveListener(
        orderConfirmedHandler_);
}

void RecordUnFinishOrder::Add(std::unique_ptr<UnFinishOrder> order) {
    // The id is copied first because order is null after the move. Both callers have already
    // refused known ids, so no existing record is overwritten.
    const std::string id = order->OrderId;
    unFinishOrders[id] = std::move(order);
    orders.push_back(id);
    Save();
}

void RecordUnFinishOrder::AddUnFinishOrder(const std::string& orderId,
                                           const std::vector<std::string>& dlcId) {
    // Nothing is recorded without a valid session, as the record is tied to the account's UId. An
    // id already on record keeps its first entry.
    if (!isUseModule || !Account().IsValidSession || orderId.empty() ||
        unFinishOrders.count(orderId))
        return;
    auto order = std::make_unique<UnFinishOrder>();
    order->UId = Account().UId;
    order->OrderId = orderId;
    order->Dlcs = dlcId;
    Add(std::move(order));
}

void RecordUnFinishOrder::AddUnFinishOrder(const std::string& orderId, int32_t productShopId) {
    if (!isUseModule || !Account().IsValidSession || orderId.empty() ||
        unFinishOrders.count(orderId))
        return;
    auto order = std::make_unique<UnFinishOrder>();
    order->UId = Account().UId;
    order->OrderId = orderId;
    // The shop id lets IsUnFinish look up what the order should have delivered; the content
    // overload above stores the Dlcs list in its place.
    order->PurchaseShopId = productShopId;
    Add(std::move(order));
}

void RecordUnFinishOrder::RemoveUnFinishOrder(const std::string& orderId) {
    if (!isUseModule || orderId.empty()) return;
    // The id leaves the queue even when the map has no record of it, but the preferences are
    // written only if a record was removed.
    const bool removed = unFinishOrders.erase(orderId) > 0;
    std::erase(orders, orderId);
    if (removed) Save();
}

bool RecordUnFinishOrder::IsHaveUnFinishOrder() const {
    if (!isUseModule) return false;
    return std::any_of(unFinishOrders.begin(), unFinishOrders.end(),
                       [](const auto& kv) { return kv.second->IsUnFinish(); });
}

UnFinishOrder* RecordUnFinishOrder::GetOrder(const std::string& orderId) {
    if (!isUseModule) return nullptr;
    auto it = unFinishOrders.find(orderId);
    // Another account's order is treated as unknown. The returned pointer belongs to the map and
    // becomes invalid once the order is removed or Load rebuilds the map.
    if (it == unFinishOrders.end() || it->second->UId != Account().UId) return nullptr;
    return it->second.get();
}

// Returns the newest queued order whose RetryCount is below the limit and leaves it in the queue;
// raising RetryCount is up to the caller. Orders over the limit are deleted on the way, and after
// the first one popped the limit is 10. With retryCount 3 and a queue of A (5 retries) and B (4),
// B is deleted since 4 is not below 3, then A is returned since 5 is below 10.
UnFinishOrder* RecordUnFinishOrder::GetLast(int32_t retryCount) {
    if (!isUseModule) return nullptr;
    int32_t limit = retryCount;
    bool dropped = false;
    UnFinishOrder* found = nullptr;
    while (!orders.empty()) {
        const std::string id = orders.back();
        auto it = unFinishOrders.find(id);
        if (it != unFinishOrders.end() && it->second->RetryCount < limit) {
            found = it->second.get();
            break;
        }
        // An id without a record is popped too, but that alone needs no save because the queue is
        // not stored.
        orders.pop_back();
        if (it != unFinishOrders.end()) {
            unFinishOrders.erase(it);
            dropped = true;
        }
        limit = 10;
    }
    if (dropped) Save();
    return found;
}

std::string RecordUnFinishOrder::SaveJson() const {
    Json j = Json::object();
    // Each order is stored as a JSON string inside the outer object, which is why Load checks for
    // a string and parses it a second time.
    for (const auto& [id, order] : unFinishOrders) j[id] = order->ToJson();
    return Dump(j);
}

void RecordUnFinishOrder::Save() {
    if (!isUseModule) return;
    engine::Preferences::SetString(SaveKey, SaveJson());
    engine::Preferences::Save();
    LogRecords();
}

void RecordUnFinishOrder::Load() {
    if (!isUseModule) return;
    Json j = Json::parse(engine::Preferences::GetString(SaveKey, ""), nullptr, false);
    // Stored text that is not a JSON object leaves the records in memory untouched.
    if (!j.is_object()) return;
    // The map is rebuilt from new objects, so order pointers obtained earlier are invalid from
    // here on.
    unFinishOrders.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto order = std::make_unique<UnFinishOrder>();
        // One unreadable entry is skipped without losing the others.
        if (!it->is_string() || !UnFinishOrder::FromJson(it->get<std::string>(), *order)) continue;
        unFinishOrders[it.key()] = std::move(order);
    }
    LogRecords();
}

int32_t RecordUnFinishOrder::QueueStoredOrders() {
    if (!isUseModule) return 0;
    Load();
    int32_t queued = 0;
    for (const auto& [id, order] : unFinishOrders) {
        // Ids of other accounts, and ids already in the queue, are passed over, so a repeated call
        // queues nothing twice. New ids go to the back, where GetLast looks first.
        if (order->UId != Account().UId ||
            std::find(orders.begin(), orders.end(), id) != orders.end())
            continue;
        orders.push_back(id);
        ++queued;
    }
    return queued;
}

void RecordUnFinishOrder::LogRecords() const {
    for (const auto& [id, order] : unFinishOrders)
        LogUtility::LogWarningFormat("UnfinishOrder:{0} Id:{1}", order->UId, order->OrderId);
}

void RecordUnFinishOrder::OnApplicationPause(bool isPause) {
    if (isPause)
        Save();
    else
        Load();
}

void RecordUnFinishOrder::OnOrderConfirmed(std::string orderId) {
    // The lookup limits removal to orders of the current account.
    if (GetOrder(orderId)) RemoveUnFinishOrder(orderId);
}

void RecordUnFinishOrder::OnLoginStateChange() {
    // IsUnFinish compares with the current account, so without a valid session no record is judged
    // or dropped.
    if (!isUseModule || !Account().IsValidSession) return;
    bool changed = false;
    for (auto it = unFinishOrders.begin(); it != unFinishOrders.end();) {
        if (it->second->IsUnFinish()) {
            ++it;
            continue;
        }
        // The queue is cleaned first, because it->first is destroyed with the map entry on the
        // next line. That erase returns the next entry, which keeps the loop valid.
        std::erase(orders, it->first);
        it = unFinishOrders.erase(it);
        changed = true;
    }
    if (changed) Save();
}

}  // namespace dh
