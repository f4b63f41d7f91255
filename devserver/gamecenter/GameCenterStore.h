#pragma once
// The game-center service's records on SQLite: accounts, sessions, items, paid orders and
// reward codes. One connection, serialised by a lock (the HTTP server answers on several
// threads). Every statement binds its values; nothing from a request is spliced into SQL.
#include <cstdint>
#include <filesystem>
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

class GameCenterStore {
public:
    GameCenterStore() = default;
    ~GameCenterStore();
    GameCenterStore(const GameCenterStore&) = delete;
    GameCenterStore& operator=(const GameCenterStore&) = delete;

    bool Open(const std::filesystem::path& file, std::string& error);

    // The account of an open id, created (with `initialItems`) when new.
    int64_t FindOrCreateAccount(const std::string& openId, const std::vector<ItemGrant>& initialItems);
    std::optional<int64_t> FindAccount(const std::string& openId);
    // A fresh random session for the account on this device (replacing the previous one).
    std::string NewSession(int64_t uid, const std::string& device);
    // The account (uid, stored open id) and device a session belongs to.
    bool FindSession(const std::string& session, int64_t& uid, std::string& accountKey, std::string& device);

    std::vector<StoredItem> Items(int64_t uid);
    int32_t ItemCount(int64_t uid, int32_t itemId);
    // Adds (or with a negative count takes) items in one transaction; false (and nothing
    // changed) when a count would go below zero. `changed` receives the new states.
    bool ApplyItems(int64_t uid, const std::vector<ItemGrant>& deltas, std::vector<StoredItem>& changed);

    // Paid orders (the SDK stand-in's payment side records them).
    std::string AddPaidOrder(int64_t uid, int32_t shopId);
    OrderState GetOrder(const std::string& orderId, int64_t& uid, int32_t& shopId);
    // Grants the order's goods and marks it granted, in one transaction.
    bool GrantOrder(const std::string& orderId, int64_t uid, const std::vector<ItemGrant>& goods,
                    std::vector<StoredItem>& changed);

    void AddRewardCode(const std::string& code, const std::vector<ItemGrant>& goods);
    enum class CodeState { Unknown, Used, Granted };
    CodeState ClaimRewardCode(const std::string& code, int64_t uid, std::vector<StoredItem>& changed);

private:
    bool Exec(const char* sql);
    bool ApplyItemsLocked(int64_t uid, const std::vector<ItemGrant>& deltas, std::vector<StoredItem>& changed);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// 32 lower-case hex digits from the system's random source.
std::string RandomToken();

}  // namespace dh::devserver
