#pragma once
// The game-center service's records on SQLite: accounts, sessions, items, paid orders and
// reward codes. One connection, serialised by a lock (the server's thread and tests share it).
// Every statement binds its values; nothing from a request is spliced into SQL.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace dh::devserver {

struct StoredItem {
    int32_t id = 0;
    int32_t num = 0;
    int64_t date = 0;  // Unix time of expiry; 0: never
    int64_t time = 0;
    int32_t deltanum = 0;  // change in the current answer (not stored)
};

struct ItemGrant {
    int32_t id = 0;
    int32_t num = 0;
    int64_t date = 0;
};

enum class OrderState { Missing, Paid, Granted };

// One account as the admin page lists it.
struct AccountSummary {
    int64_t uid = 0;
    std::string openId;
    std::string device;  // the bound device; "" when none
    int64_t created = 0;
    bool hasSession = false;
    std::vector<StoredItem> items;
};

// One paid order as the admin page lists it (`seq`: its place in the order of payment).
struct OrderSummary {
    int64_t seq = 0;
    std::string orderId;
    int64_t uid = 0;
    int32_t shopId = 0;
    bool granted = false;
};

// The outcome of changing an account's item counts (all or nothing).
enum class ItemChange {
    Applied,
    BelowZero,  // a count would go below zero
    Overflow,   // a count would pass 2^31 - 1
    Failed      // the database refused
};

// The outcome of granting a paid order.
enum class OrderGrant {
    Granted,
    NotPaid,   // no paid, ungranted order of this account by that id
    Overflow,  // a count would pass 2^31 - 1: the order stays paid
    Failed     // the database refused: the order stays paid
};

// A device login's claim on the account of an open id.
enum class AccountClaim {
    Granted,      // the account is (now) bound to this device
    OtherDevice,  // it is bound to another device
    Failed        // the database refused
};

class GameCenterStore {
  public:
    GameCenterStore() = default;
    ~GameCenterStore();
    GameCenterStore(const GameCenterStore&) = delete;
    GameCenterStore& operator=(const GameCenterStore&) = delete;

    bool Open(const std::filesystem::path& file, std::string& error);

    // The account of an open id, created (with `initialItems`) when new; 0 when the database
    // refused.
    int64_t FindOrCreateAccount(const std::string& openId,
                                const std::vector<ItemGrant>& initialItems);
    // The same for a device login: a new account is bound to `device`, an account without a
    // device is bound now, and an account bound to another device is refused.
    AccountClaim ClaimDeviceAccount(const std::string& openId, const std::string& device,
                                    const std::vector<ItemGrant>& initialItems, int64_t& uid);
    std::optional<int64_t> FindAccount(const std::string& openId);
    // A fresh random session for the account on this device (replacing the previous one).
    std::string NewSession(int64_t uid, const std::string& device);
    // The account (uid, stored open id) and device a session belongs to.
    bool FindSession(const std::string& session, int64_t& uid, std::string& accountKey,
                     std::string& device);

    std::vector<StoredItem> Items(int64_t uid);
    int32_t ItemCount(int64_t uid, int32_t itemId);
    // Adds (or with a negative count takes) items in one transaction; nothing changes unless
    // Applied. `changed` receives the new states.
    ItemChange ApplyItems(int64_t uid, const std::vector<ItemGrant>& deltas,
                          std::vector<StoredItem>& changed);

    // Paid orders (the SDK stand-in's payment side records them).
    std::string AddPaidOrder(int64_t uid, int32_t shopId);
    // The order of a payment transaction: recorded with the first payment, the same order for
    // a replay; nullopt when the transaction paid for another account or shop entry.
    std::optional<std::string> AddPaidTransaction(const std::string& transaction, int64_t uid,
                                                  int32_t shopId);
    OrderState GetOrder(const std::string& orderId, int64_t& uid, int32_t& shopId);
    // Grants the order's goods and marks it granted, in one transaction.
    OrderGrant GrantOrder(const std::string& orderId, int64_t uid,
                          const std::vector<ItemGrant>& goods, std::vector<StoredItem>& changed);

    void AddRewardCode(const std::string& code, const std::vector<ItemGrant>& goods);
    enum class CodeState { Unknown, Used, Granted, Overflow };
    // Overflow: the goods would pass an item's largest count; the code stays unclaimed.
    CodeState ClaimRewardCode(const std::string& code, int64_t uid,
                              std::vector<StoredItem>& changed);

    // For the admin page: pages in uid order after `afterUid` (at most `limit`), the counts,
    // and the QA actions.
    int64_t CountAccounts();
    std::vector<AccountSummary> ListAccounts(int64_t afterUid, int limit);
    int64_t CountOrders();
    std::vector<OrderSummary> ListOrders(int64_t afterSeq, int limit);
    bool HasAccount(int64_t uid);
    // The account's items become `startingItems` and its session ends (its device stays bound);
    // false when there is no such account or the database refused.
    bool ResetAccount(int64_t uid, const std::vector<ItemGrant>& startingItems);
    // Ends the account's session; false when it had none.
    bool ExpireSession(int64_t uid);

  private:
    bool Exec(const char* sql);
    ItemChange ApplyItemsLocked(int64_t uid, const std::vector<ItemGrant>& deltas,
                                std::vector<StoredItem>& changed);
    // Reads the reward codes; rows whose goods are not well formed are left out with an error.
    void LoadRewardCodes();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::vector<ItemGrant>> rewardCodes_;
};

// 32 lower-case hex digits from the system's random source.
std::string RandomToken();

}  // namespace dh::devserver
