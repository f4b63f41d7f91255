#include "devserver/gamecenter/GameCenterStore.h"

#include <sqlite3.h>

#include <ctime>
#include <map>

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

// One prepared statement, finalised on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            engine::Log::Error(std::string("game center store: ") + sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    bool Run() {
        if (!stmt_) return false;
        int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(uid INTEGER PRIMARY KEY AUTOINCREMENT, open_id TEXT UNIQUE NOT NULL,
                                    created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(uid INTEGER PRIMARY KEY, session TEXT NOT NULL, device TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS items(uid INTEGER NOT NULL, item_id INTEGER NOT NULL, num INTEGER NOT NULL,
                                 date INTEGER NOT NULL DEFAULT 0, time INTEGER NOT NULL DEFAULT 0,
                                 PRIMARY KEY(uid, item_id));
CREATE TABLE IF NOT EXISTS orders(order_id TEXT PRIMARY KEY, uid INTEGER NOT NULL, shop_id INTEGER NOT NULL,
                                  granted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS reward_codes(code TEXT PRIMARY KEY, goods TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS reward_claims(code TEXT NOT NULL, uid INTEGER NOT NULL, PRIMARY KEY(code, uid));
)";

}  // namespace

std::string RandomToken() {
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

GameCenterStore::~GameCenterStore() { sqlite3_close(db_); }

bool GameCenterStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    engine::Log::Error(std::string("game center store: ") + (message ? message : "?"));
    sqlite3_free(message);
    return false;
}

bool GameCenterStore::Open(const std::filesystem::path& file, std::string& error) {
    std::lock_guard lock(mutex_);
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") || !Exec(kSchema)) {
        error = "cannot prepare " + file.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::optional<int64_t> GameCenterStore::FindAccount(const std::string& openId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT uid FROM accounts WHERE open_id = ?");
    s.Bind(1, openId);
    if (s.Row()) return s.Int(0);
    return std::nullopt;
}

int64_t GameCenterStore::FindOrCreateAccount(const std::string& openId,
                                             const std::vector<ItemGrant>& initialItems) {
    if (auto uid = FindAccount(openId)) return *uid;
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    bool created = false;
    int64_t uid = 0;
    {
        Statement insert(db_, "INSERT OR IGNORE INTO accounts(open_id, created) VALUES(?, ?)");
        insert.Bind(1, openId).Bind(2, static_cast<int64_t>(std::time(nullptr))).Run();
        created = sqlite3_changes(db_) > 0;
        Statement find(db_, "SELECT uid FROM accounts WHERE open_id = ?");
        find.Bind(1, openId);
        uid = find.Row() ? find.Int(0) : 0;
    }
    std::vector<StoredItem> ignored;
    if (created && uid) ApplyItemsLocked(uid, initialItems, ignored);
    Exec("COMMIT");
    return uid;
}

std::string GameCenterStore::NewSession(int64_t uid, const std::string& device) {
    std::string session = RandomToken();
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT OR REPLACE INTO sessions(uid, session, device) VALUES(?, ?, ?)");
    s.Bind(1, uid).Bind(2, session).Bind(3, device).Run();
    return session;
}

bool GameCenterStore::FindSession(const std::string& session, int64_t& uid, std::string& accountKey,
                                  std::string& device) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT s.uid, a.open_id, s.device FROM sessions s JOIN accounts a ON a.uid = s.uid "
                "WHERE s.session = ?");
    s.Bind(1, session);
    if (!s.Row()) return false;
    uid = s.Int(0);
    accountKey = s.Text(1);
    device = s.Text(2);
    return true;
}

std::vector<StoredItem> GameCenterStore::Items(int64_t uid) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT item_id, num, date, time FROM items WHERE uid = ? ORDER BY item_id");
    s.Bind(1, uid);
    std::vector<StoredItem> out;
    while (s.Row())
        out.push_back({static_cast<int32_t>(s.Int(0)), static_cast<int32_t>(s.Int(1)), s.Int(2), s.Int(3), 0});
    return out;
}

int32_t GameCenterStore::ItemCount(int64_t uid, int32_t itemId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT num FROM items WHERE uid = ? AND item_id = ?");
    s.Bind(1, uid).Bind(2, itemId);
    return s.Row() ? static_cast<int32_t>(s.Int(0)) : 0;
}

bool GameCenterStore::ApplyItemsLocked(int64_t uid, const std::vector<ItemGrant>& deltas,
                                       std::vector<StoredItem>& changed) {
    // Sum per item first so that a purchase paying and granting the same item nets out.
    std::map<int32_t, ItemGrant> net;
    for (const ItemGrant& d : deltas) {
        ItemGrant& n = net[d.id];
        n.id = d.id;
        n.num += d.num;
        if (d.date) n.date = d.date;
    }
    std::vector<StoredItem> result;
    for (auto& [id, d] : net) {
        Statement get(db_, "SELECT num, date, time FROM items WHERE uid = ? AND item_id = ?");
        get.Bind(1, uid).Bind(2, id);
        StoredItem item{id, 0, 0, 0, d.num};
        if (get.Row()) {
            item.num = static_cast<int32_t>(get.Int(0));
            item.date = get.Int(1);
            item.time = get.Int(2);
        }
        int64_t after = int64_t(item.num) + d.num;
        if (after < 0 || after > INT32_MAX) return false;
        item.num = static_cast<int32_t>(after);
        if (d.date) item.date = d.date;
        Statement put(db_, "INSERT OR REPLACE INTO items(uid, item_id, num, date, time) VALUES(?, ?, ?, ?, ?)");
        if (!put.Bind(1, uid).Bind(2, id).Bind(3, item.num).Bind(4, item.date).Bind(5, item.time).Run())
            return false;
        result.push_back(item);
    }
    changed = std::move(result);
    return true;
}

bool GameCenterStore::ApplyItems(int64_t uid, const std::vector<ItemGrant>& deltas,
                                 std::vector<StoredItem>& changed) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    if (!ApplyItemsLocked(uid, deltas, changed)) {
        Exec("ROLLBACK");
        return false;
    }
    return Exec("COMMIT");
}

std::string GameCenterStore::AddPaidOrder(int64_t uid, int32_t shopId) {
    std::string orderId = "ord" + RandomToken();
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO orders(order_id, uid, shop_id) VALUES(?, ?, ?)");
    s.Bind(1, orderId).Bind(2, uid).Bind(3, shopId).Run();
    return orderId;
}

OrderState GameCenterStore::GetOrder(const std::string& orderId, int64_t& uid, int32_t& shopId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT uid, shop_id, granted FROM orders WHERE order_id = ?");
    s.Bind(1, orderId);
    if (!s.Row()) return OrderState::Missing;
    uid = s.Int(0);
    shopId = static_cast<int32_t>(s.Int(1));
    return s.Int(2) ? OrderState::Granted : OrderState::Paid;
}

bool GameCenterStore::GrantOrder(const std::string& orderId, int64_t uid, const std::vector<ItemGrant>& goods,
                                 std::vector<StoredItem>& changed) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    bool marked = false;
    {
        Statement mark(db_, "UPDATE orders SET granted = 1 WHERE order_id = ? AND uid = ? AND granted = 0");
        mark.Bind(1, orderId).Bind(2, uid).Run();
        marked = sqlite3_changes(db_) == 1;
    }
    if (!marked || !ApplyItemsLocked(uid, goods, changed)) {
        Exec("ROLLBACK");
        return false;
    }
    return Exec("COMMIT");
}

void GameCenterStore::AddRewardCode(const std::string& code, const std::vector<ItemGrant>& goods) {
    nlohmann::json list = nlohmann::json::array();
    for (const ItemGrant& g : goods) list.push_back({g.id, g.num, g.date});
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT OR REPLACE INTO reward_codes(code, goods) VALUES(?, ?)");
    s.Bind(1, code).Bind(2, list.dump()).Run();
}

GameCenterStore::CodeState GameCenterStore::ClaimRewardCode(const std::string& code, int64_t uid,
                                                            std::vector<StoredItem>& changed) {
    std::lock_guard lock(mutex_);
    std::vector<ItemGrant> goods;
    {
        Statement find(db_, "SELECT goods FROM reward_codes WHERE code = ?");
        find.Bind(1, code);
        if (!find.Row()) return CodeState::Unknown;
        for (const auto& g : nlohmann::json::parse(find.Text(0), nullptr, false))
            if (g.is_array() && g.size() == 3)
                goods.push_back({g[0].get<int32_t>(), g[1].get<int32_t>(), g[2].get<int64_t>()});
    }
    Exec("BEGIN IMMEDIATE");
    bool claimed = false;
    {
        Statement claim(db_, "INSERT OR IGNORE INTO reward_claims(code, uid) VALUES(?, ?)");
        claim.Bind(1, code).Bind(2, uid).Run();
        claimed = sqlite3_changes(db_) == 1;
    }
    if (!claimed) {
        Exec("ROLLBACK");
        return CodeState::Used;
    }
    if (!ApplyItemsLocked(uid, goods, changed)) {
        Exec("ROLLBACK");
        return CodeState::Unknown;
    }
    Exec("COMMIT");
    return CodeState::Granted;
}

}  // namespace dh::devserver
