#pragma once
// Paid orders whose goods have not arrived yet: recorded when the SDK reports a payment,
// checked with the service until it confirms them, kept in "SaveUnfinishOrder" across pauses.
//
// The record is also written whenever it changes (not only on pause), so a crash between a
// payment and the next pause loses no order; the stored form is the same.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Handler.h"

namespace dh {

class UnFinishOrder {
  public:
    int64_t UId = 0;
    std::string OrderId;
    std::vector<std::string> Dlcs;
    int32_t PurchaseShopId = 0;
    int32_t RetryCount = 0;

    // Belongs to the current account and, for a shop order, its goods are not all usable in
    // the item store yet; an order of candy, which is held before its pack arrives, until the
    // record drops it. Content orders count as finished.
    bool IsUnFinish() const;
    // The compact JSON object of the record.
    std::string ToJson() const;
    // False when the text is not a JSON object.
    static bool FromJson(const std::string& text, UnFinishOrder& out);
};

class RecordUnFinishOrder {
  public:
    static inline const std::string SaveKey = "SaveUnfinishOrder";

    // One per engine (one of its services); its signal handlers go with it.
    static RecordUnFinishOrder& Instance();
    ~RecordUnFinishOrder();

    // Only with a valid session and a new, non-empty order id.
    void AddUnFinishOrder(const std::string& orderId, const std::vector<std::string>& dlcId);
    void AddUnFinishOrder(const std::string& orderId, int32_t productShopId);
    void RemoveUnFinishOrder(const std::string& orderId);
    bool IsHaveUnFinishOrder() const;
    // The record of the current account, or null.
    UnFinishOrder* GetOrder(const std::string& orderId);
    // The newest order of this run checked fewer than `retryCount` times; exhausted ones are
    // dropped on the way.
    UnFinishOrder* GetLast(int32_t retryCount);

    // The persisted form: {"<order id>":"<record JSON>",...}.
    std::string SaveJson() const;
    void Save();
    void Load();
    // Loads the stored records and appends the current account's ones not yet queued to
    // `orders`, so that a paid order of an earlier run is checked again; the number queued.
    int32_t QueueStoredOrders();

    bool isUseModule = true;
    std::map<std::string, std::unique_ptr<UnFinishOrder>> unFinishOrders;
    std::vector<std::string> orders;

  private:
    RecordUnFinishOrder();
    void Add(std::unique_ptr<UnFinishOrder> order);
    void OnApplicationPause(bool isPause);
    void OnLoginStateChange();
    void OnOrderConfirmed(std::string orderId);
    void LogRecords() const;

    Handler<bool> pauseHandler_;
    Handler<> loginHandler_;
    Handler<std::string> orderConfirmedHandler_;
};

}  // namespace dh
