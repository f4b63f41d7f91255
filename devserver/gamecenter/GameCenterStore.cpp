/*
 * Turns account, item, order and reward-code requests into SQLite statements, and reports refusals
 * as enum values instead of exceptions. Open must succeed first: it creates the tables and fills
 * the in-memory reward codes that claims are checked against. Methods lock mutex_ themselves, and
 * since it is not recursive, a method that calls another locking method does so before taking the
 * lock. Changes to item counts meet in ApplyItemsLocked, which runs inside a transaction begun by
 * its caller, so an order's or code's mark and its goods are written or rolled back together.
 */
#include "devserver/gamecenter/GameCenterStore.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <ctime>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

// One prepared statement, finalised on scope exit.
class Statement {
  public:
    // A statement that fails to prepare is logged and left null. Row and Run then return false, so
    // callers see it as "no row" or "not run" without a check of their own.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            engine::Log::Error(std::string("game center store: ") + sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    // Finalising a null statement is a harmless no-op in SQLite, so a failed prepare needs no
    // special case here.
    ~Statement() { sqlite3_finalize(stmt_); }
    // Parameters are numbered from 1, while the columns read by Int and Text are numbered from 0.
    // Returning the statement lets binds be chained into Run or Row.
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary such as the result
        // of list.dump() may die before the statement runs.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    // True means the statement ran, not that it changed a row: an INSERT OR IGNORE that skips a
    // duplicate also ends in SQLITE_DONE. Callers that need the difference read sqlite3_changes
    // afterwards.
    bool Run() {
        if (!stmt_) return false;
        int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    // Int and Text read the current row, so call them only after Row has returned true.
    int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // A NULL column gives a null pointer and becomes an empty string. The explicit byte count
        // keeps text that contains zero bytes whole.
        return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The keys carry rules the methods rely on. One sessions row per uid means a new login replaces
// the old session; the (code, uid) key lets many accounts claim a code, but each just once; the
// payments key makes a transaction count once. AUTOINCREMENT uids start at 1, which leaves 0 free
// to mean failure. IF NOT EXISTS keeps the data of an existing file, but also means that editing a
// column here does not alter a table already created.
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
CREATE TABLE IF NOT EXISTS device_bindings(uid INTEGER PRIMARY KEY, device TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS payments(transaction_id TEXT PRIMARY KEY, order_id TEXT NOT NULL);
)";

// A whole JSON number within [lo, hi].
std::optional<int64_t> WholeNumber(const nlohmann::json& value, int64_t lo, int64_t hi) {
    // The JSON library stores parsed non-negative integers as unsigned, so this branch handles the
    // usual case. Values above INT64_MAX are refused before the cast, which would otherwise turn
    // them negative.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v > uint64_t(INT64_MAX)) return std::nullopt;
        const auto n = static_cast<int64_t>(v);
        return n >= lo && n <= hi ? std::optional<int64_t>(n) : std::nullopt;
    }
    // Only negative or signed integers get past this point. A number written as 5.0 is a float and
    // is refused, even though its value is whole.
    if (!value.is_number_integer()) return std::nullopt;
    const int64_t n = value.get<int64_t>();
    return n >= lo && n <= hi ? std::optional<int64_t>(n) : std::nullopt;
}

// The goods of a reward code row: a JSON list of [item id, count, expiry] with a positive id
// and count and an expiry of zero or more.
std::optional<std::vector<ItemGrant>> ParseGoods(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so fails the next check. The text "[[5,10,0]]" gives one grant of 10 of item 5 without
    // expiry; "[]" is accepted as an empty list.
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return std::nullopt;
    std::vector<ItemGrant> goods;
    for (const auto& g : list) {
        if (!g.is_array() || g.size() != 3) return std::nullopt;
        auto id = WholeNumber(g[0], 1, INT32_MAX), num = WholeNumber(g[1], 1, INT32_MAX),
             date = WholeNumber(g[2], 0, INT64_MAX);
        // One bad entry refuses the whole list, so a code never hands out just part of its goods.
        if (!id || !num || !date) return std::nullopt;
        goods.push_back({static_cast<int32_t>(*id), static_cast<int32_t>(*num), *date});
    }
    return goods;
}

}  // namespace

// Each byte becomes two digits, high half first: 0xA7 adds "a" and then "7", so 16 bytes give 32
// characters.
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

// Closing a null handle does nothing, so a store that was never opened can be destroyed.
// Statements are locals of the methods and are finalised by then, as sqlite3_close requires.
GameCenterStore::~GameCenterStore() {
    sqlite3_close(db_);
}

// Runs one or more statements separated by semicolons, stopping at the first that fails. It takes
// no lock: the caller must hold mutex_.
bool GameCenterStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    engine::Log::Error(std::string("game center store: ") + (message ? message : "?"));
    // SQLite allocates the message itself, so it has to be released with sqlite3_free.
    sqlite3_free(message);
    return false;
}

bool GameCenterStore::Open(const std::filesystem::path& file, std::string& error) {
    std::lock_guard lock(mutex_);
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails. It supplies the error text
        // here and is closed by the destructor.
        error = "cannot open " + file.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection to the same file before a
    // statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") || !Exec(kSchema)) {
        error = "cannot prepare " + file.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    // Called with mutex_ already held, which is why LoadRewardCodes does not lock.
    LoadRewardCodes();
    return true;
}

// Claims look codes up in this map and not in the table, so a row added to the table by other
// means takes effect at the next Open.
void GameCenterStore::LoadRewardCodes() {
    rewardCodes_.clear();
    Statement s(db_, "SELECT code, goods FROM reward_codes");
    while (s.Row()) {
        const std::string code = s.Text(0);
        if (auto goods = ParseGoods(s.Text(1)))
            rewardCodes_[code] = std::move(*goods);
        else
            engine::Log::Error(
                "game center store: reward code \"" + code +
                "\" refused: its goods are not a list of [item id, count, expiry] numbers");
    }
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
    // FindAccount locks mutex_ itself, so it has to return before the lock below is taken, or the
    // thread would block on itself. Known accounts leave here without starting a write
    // transaction.
    if (auto uid = FindAccount(openId)) return *uid;
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    bool created = false;
    int64_t uid = 0;
    {
        // Another thread may have created the account between the two locks. The UNIQUE open_id
        // then makes this insert a no-op, and the lookup that follows finds the uid either way.
        Statement insert(db_, "INSERT OR IGNORE INTO accounts(open_id, created) VALUES(?, ?)");
        insert.Bind(1, openId).Bind(2, static_cast<int64_t>(std::time(nullptr))).Run();
        created = sqlite3_changes(db_) > 0;
        Statement find(db_, "SELECT uid FROM accounts WHERE open_id = ?");
        find.Bind(1, openId);
        uid = find.Row() ? find.Int(0) : 0;
    }
    std::vector<StoredItem> ignored;
    // Starting items go only to the call that really inserted the row; a call that lost the race
    // must not grant them a second time.
    if (created && uid) ApplyItemsLocked(uid, initialItems, ignored);
    Exec("COMMIT");
    return uid;
}

AccountClaim GameCenterStore::ClaimDeviceAccount(const std::string& openId,
                                                 const std::string& device,
                                                 const std::vector<ItemGrant>& initialItems,
                                                 int64_t& uid) {
    // Runs before the lock because it locks mutex_ itself. uid is filled in even when the claim
    // then ends in OtherDevice.
    uid = FindOrCreateAccount(openId, initialItems);
    if (!uid) return AccountClaim::Failed;
    std::lock_guard lock(mutex_);
    {
        // The first device wins, because the insert is ignored when a binding exists. Reading the
        // row back decides: after a first login from device A, a login from B leaves A stored, and
        // the comparison gives OtherDevice.
        Statement bind(db_, "INSERT OR IGNORE INTO device_bindings(uid, device) VALUES(?, ?)");
        if (!bind.Bind(1, uid).Bind(2, device).Run()) return AccountClaim::Failed;
    }
    Statement bound(db_, "SELECT device FROM device_bindings WHERE uid = ?");
    bound.Bind(1, uid);
    if (!bound.Row()) return AccountClaim::Failed;
    return bound.Text(0) == device ? AccountClaim::Granted : AccountClaim::OtherDevice;
}

std::string GameCenterStore::NewSession(int64_t uid, const std::string& device) {
    std::string session = RandomToken();
    std::lock_guard lock(mutex_);
    // sessions holds one row per uid, so REPLACE drops the earlier token, and FindSession no
    // longer finds it.
    Statement s(db_, "INSERT OR REPLACE INTO sessions(uid, session, device) VALUES(?, ?, ?)");
    s.Bind(1, uid).Bind(2, session).Bind(3, device).Run();
    return session;
}

bool GameCenterStore::FindSession(const std::string& session, int64_t& uid, std::string& accountKey,
                                  std::string& device) {
    std::lock_guard lock(mutex_);
    Statement s(
        db_,
        "SELECT s.uid, a.open_id, s.device FROM sessions s JOIN accounts a ON a.uid = s.uid "
        "WHERE s.session = ?");
    s.Bind(1, session);
    // The output parameters are written only when the session is found.
    if (!s.Row()) return false;
    uid = s.Int(0);
    accountKey = s.Text(1);
    device = s.Text(2);
    return true;
}

// Rows whose count has dropped to 0 are listed too, since taking items leaves the row in place.
// deltanum is 0 here because nothing is being changed.
std::vector<StoredItem> GameCenterStore::Items(int64_t uid) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT item_id, num, date, time FROM items WHERE uid = ? ORDER BY item_id");
    s.Bind(1, uid);
    std::vector<StoredItem> out;
    while (s.Row())
        out.push_back({static_cast<int32_t>(s.Int(0)), static_cast<int32_t>(s.Int(1)), s.Int(2),
                       s.Int(3), 0});
    return out;
}

int32_t GameCenterStore::ItemCount(int64_t uid, int32_t itemId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT num FROM items WHERE uid = ? AND item_id = ?");
    s.Bind(1, uid).Bind(2, itemId);
    return s.Row() ? static_cast<int32_t>(s.Int(0)) : 0;
}

// The caller must hold mutex_ and have a transaction open: a refusal at a later item returns after
// earlier items were already written, and only the caller's ROLLBACK undoes them. `changed` is
// assigned only when all items have passed.
ItemChange GameCenterStore::ApplyItemsLocked(int64_t uid, const std::vector<ItemGrant>& deltas,
                                             std::vector<StoredItem>& changed) {
    // Sum per item first so that a purchase paying and granting the same item nets out.
    struct Net {
        int64_t num = 0;
        int64_t date = 0;
    };
    // With 80 of item 1 stored, deltas of -100 and +30 net to -70 and leave 10; applied one by
    // one, the first would have been refused at -20. The sums are 64-bit so that adding several
    // large grants cannot wrap.
    std::map<int32_t, Net> net;
    for (const ItemGrant& d : deltas) {
        Net& n = net[d.id];
        n.num += d.num;
        // A date of 0 leaves the expiry alone; among several dates for one item the last non-zero
        // one wins.
        if (d.date) n.date = d.date;
    }
    std::vector<StoredItem> result;
    for (const auto& [id, d] : net) {
        Statement get(db_, "SELECT num, date, time FROM items WHERE uid = ? AND item_id = ?");
        get.Bind(1, uid).Bind(2, id);
        // An item the account does not own starts from zero, so a first grant and a top-up share
        // one path.
        StoredItem item{id, 0, 0, 0, 0};
        if (get.Row()) {
            item.num = static_cast<int32_t>(get.Int(0));
            item.date = get.Int(1);
            item.time = get.Int(2);
        }
        // Added in 64 bits so that both limits can be tested before narrowing: 2147483647 + 1 is
        // seen as Overflow instead of wrapping to a negative count.
        const int64_t after = int64_t(item.num) + d.num;
        if (after < 0) return ItemChange::BelowZero;
        if (after > INT32_MAX) return ItemChange::Overflow;
        item.deltanum = static_cast<int32_t>(d.num);
        item.num = static_cast<int32_t>(after);
        if (d.date) item.date = d.date;
        // REPLACE rewrites the whole row, so the date and time read above must be written back or
        // they would be lost.
        Statement put(
            db_,
            "INSERT OR REPLACE INTO items(uid, item_id, num, date, time) VALUES(?, ?, ?, ?, ?)");
        if (!put.Bind(1, uid)
                 .Bind(2, id)
                 .Bind(3, item.num)
                 .Bind(4, item.date)
                 .Bind(5, item.time)
                 .Run())
            return ItemChange::Failed;
        result.push_back(item);
    }
    changed = std::move(result);
    return ItemChange::Applied;
}

ItemChange GameCenterStore::ApplyItems(int64_t uid, const std::vector<ItemGrant>& deltas,
                                       std::vector<StoredItem>& changed) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    const ItemChange change = ApplyItemsLocked(uid, deltas, changed);
    if (change != ItemChange::Applied) {
        Exec("ROLLBACK");
        return change;
    }
    return Exec("COMMIT") ? ItemChange::Applied : ItemChange::Failed;
}

// Without a transaction id there is nothing to recognise a repeat by, so each call makes a new
// order. It starts as paid because `granted` defaults to 0.
std::string GameCenterStore::AddPaidOrder(int64_t uid, int32_t shopId) {
    std::string orderId = "ord" + RandomToken();
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO orders(order_id, uid, shop_id) VALUES(?, ?, ?)");
    s.Bind(1, orderId).Bind(2, uid).Bind(3, shopId).Run();
    return orderId;
}

// The payment row and its order are written in one transaction. Suppose "T1" pays for uid 7 and
// shop entry 3: sending the same again returns the first order id, while "T1" with uid 8 gives
// nullopt.
std::optional<std::string> GameCenterStore::AddPaidTransaction(const std::string& transaction,
                                                               int64_t uid, int32_t shopId) {
    std::string orderId = "ord" + RandomToken();
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    {
        Statement record(db_,
                         "INSERT OR IGNORE INTO payments(transaction_id, order_id) VALUES(?, ?)");
        record.Bind(1, transaction).Bind(2, orderId).Run();
    }
    // One changed row means the transaction id is new. On a replay the insert is ignored, the
    // count is 0, and the order id generated above is dropped in favour of the stored one.
    if (sqlite3_changes(db_) == 1) {
        Statement order(db_, "INSERT INTO orders(order_id, uid, shop_id) VALUES(?, ?, ?)");
        order.Bind(1, orderId).Bind(2, uid).Bind(3, shopId).Run();
        Exec("COMMIT");
        return orderId;
    }
    Statement paid(db_,
                   "SELECT o.order_id, o.uid, o.shop_id FROM payments p JOIN orders o ON "
                   "o.order_id = p.order_id "
                   "WHERE p.transaction_id = ?");
    paid.Bind(1, transaction);
    std::optional<std::string> same;
    // The replay must match both account and shop entry, so a used transaction id cannot fetch
    // somebody else's order.
    if (paid.Row() && paid.Int(1) == uid && paid.Int(2) == shopId) same = paid.Text(0);
    Exec("COMMIT");
    return same;
}

OrderState GameCenterStore::GetOrder(const std::string& orderId, int64_t& uid, int32_t& shopId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT uid, shop_id, granted FROM orders WHERE order_id = ?");
    s.Bind(1, orderId);
    // uid and shopId stay as the caller set them when the order is missing.
    if (!s.Row()) return OrderState::Missing;
    uid = s.Int(0);
    shopId = static_cast<int32_t>(s.Int(1));
    return s.Int(2) ? OrderState::Granted : OrderState::Paid;
}

OrderGrant GameCenterStore::GrantOrder(const std::string& orderId, int64_t uid,
                                       const std::vector<ItemGrant>& goods,
                                       std::vector<StoredItem>& changed) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    bool marked = false;
    {
        // The conditions in the UPDATE are the guard against granting twice: only an ungranted
        // order of this account matches, so a second call changes no row and ends in NotPaid.
        Statement mark(
            db_, "UPDATE orders SET granted = 1 WHERE order_id = ? AND uid = ? AND granted = 0");
        mark.Bind(1, orderId).Bind(2, uid).Run();
        marked = sqlite3_changes(db_) == 1;
    }
    const ItemChange change = marked ? ApplyItemsLocked(uid, goods, changed) : ItemChange::Failed;
    // Rolling back also clears the granted mark, so an order refused for Overflow can be granted
    // later, once the account has room.
    if (!marked || change != ItemChange::Applied) {
        Exec("ROLLBACK");
        return !marked                          ? OrderGrant::NotPaid
               : change == ItemChange::Overflow ? OrderGrant::Overflow
                                                : OrderGrant::Failed;
    }
    return Exec("COMMIT") ? OrderGrant::Granted : OrderGrant::Failed;
}

// Writes the same [id, count, expiry] triples that ParseGoods reads at the next Open, and updates
// the map so the code works at once. Replacing a code leaves its rows in reward_claims, so
// accounts that claimed it before still get Used.
void GameCenterStore::AddRewardCode(const std::string& code, const std::vector<ItemGrant>& goods) {
    nlohmann::json list = nlohmann::json::array();
    for (const ItemGrant& g : goods) list.push_back({g.id, g.num, g.date});
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT OR REPLACE INTO reward_codes(code, goods) VALUES(?, ?)");
    s.Bind(1, code).Bind(2, list.dump()).Run();
    rewardCodes_[code] = goods;
}

GameCenterStore::CodeState GameCenterStore::ClaimRewardCode(const std::string& code, int64_t uid,
                                                            std::vector<StoredItem>& changed) {
    std::lock_guard lock(mutex_);
    // The iterator is used again when the goods are applied, so the lock must be held from here to
    // the end.
    const auto known = rewardCodes_.find(code);
    if (known == rewardCodes_.end()) return CodeState::Unknown;
    Exec("BEGIN IMMEDIATE");
    bool claimed = false;
    {
        // The claim is recorded before the goods are given. The key on (code, uid) makes a repeat
        // insert change nothing, which is reported as Used.
        Statement claim(db_, "INSERT OR IGNORE INTO reward_claims(code, uid) VALUES(?, ?)");
        claim.Bind(1, code).Bind(2, uid).Run();
        claimed = sqlite3_changes(db_) == 1;
    }
    if (!claimed) {
        Exec("ROLLBACK");
        return CodeState::Used;
    }
    const ItemChange change = ApplyItemsLocked(uid, known->second, changed);
    if (change != ItemChange::Applied) {
        // Takes back the claim row together with any items already written, so the account can try
        // the code again.
        Exec("ROLLBACK");
        return change == ItemChange::Overflow ? CodeState::Overflow : CodeState::Unknown;
    }
    Exec("COMMIT");
    return CodeState::Granted;
}

int64_t GameCenterStore::CountAccounts() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT count(*) FROM accounts");
    return s.Row() ? s.Int(0) : 0;
}

// Reads a page in two queries and merges them, instead of one item query per account. To get the
// next page, pass the last uid of this one as afterUid.
std::vector<AccountSummary> GameCenterStore::ListAccounts(int64_t afterUid, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT a.uid, a.open_id, COALESCE(d.device, ''), a.created, "
                "EXISTS(SELECT 1 FROM sessions s WHERE s.uid = a.uid) FROM accounts a "
                "LEFT JOIN device_bindings d ON d.uid = a.uid WHERE a.uid > ? ORDER BY a.uid "
                "LIMIT ?");
    s.Bind(1, afterUid).Bind(2, limit);
    std::vector<AccountSummary> accounts;
    while (s.Row())
        accounts.push_back({s.Int(0), s.Text(1), s.Text(2), s.Int(3), s.Int(4) != 0, {}});
    // back() on an empty vector is undefined, so an empty page has to leave before the range is
    // built.
    if (accounts.empty()) return accounts;
    // The page's items in one query: its uids are the range (afterUid, last uid].
    Statement items(db_,
                    "SELECT uid, item_id, num, date, time FROM items WHERE uid > ? AND uid <= ? "
                    "ORDER BY uid, item_id");
    items.Bind(1, afterUid).Bind(2, accounts.back().uid);
    auto account = accounts.begin();
    // Both lists are sorted by uid, so one forward pass is enough. For accounts 4 and 6 with item
    // rows of 4, 4 and 6, the first two rows go to account 4, then the iterator advances to 6. An
    // account without items is stepped over and keeps an empty list.
    while (items.Row()) {
        while (account != accounts.end() && account->uid < items.Int(0)) ++account;
        if (account == accounts.end()) break;
        if (account->uid != items.Int(0)) continue;  // a row of no listed account
        account->items.push_back({static_cast<int32_t>(items.Int(1)),
                                  static_cast<int32_t>(items.Int(2)), items.Int(3), items.Int(4),
                                  0});
    }
    return accounts;
}

int64_t GameCenterStore::CountOrders() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT count(*) FROM orders");
    return s.Row() ? s.Int(0) : 0;
}

// Pages by SQLite's implicit rowid, which the table has because its primary key is text. Passing
// the last seq seen, say 20, continues with the rows after it.
std::vector<OrderSummary> GameCenterStore::ListOrders(int64_t afterSeq, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT rowid, order_id, uid, shop_id, granted FROM orders WHERE rowid > ? "
                "ORDER BY rowid LIMIT ?");
    s.Bind(1, afterSeq).Bind(2, limit);
    std::vector<OrderSummary> orders;
    while (s.Row())
        orders.push_back(
            {s.Int(0), s.Text(1), s.Int(2), static_cast<int32_t>(s.Int(3)), s.Int(4) != 0});
    return orders;
}

bool GameCenterStore::HasAccount(int64_t uid) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT 1 FROM accounts WHERE uid = ?");
    s.Bind(1, uid);
    return s.Row();
}

bool GameCenterStore::ResetAccount(int64_t uid, const std::vector<ItemGrant>& startingItems) {
    std::lock_guard lock(mutex_);
    {
        // The items table has no foreign key to accounts, so without this check a reset of an
        // unknown uid would store items for an account that does not exist.
        Statement s(db_, "SELECT 1 FROM accounts WHERE uid = ?");
        if (!s.Bind(1, uid).Row()) return false;
    }
    Exec("BEGIN IMMEDIATE");
    std::vector<StoredItem> changed;
    // The items are deleted first so that the starting items count up from zero and become the
    // whole inventory. The && chain stops at the first failure, and the rollback then restores
    // items and session. Orders and reward claims are not touched, so a used code stays used.
    const bool reset = Statement(db_, "DELETE FROM items WHERE uid = ?").Bind(1, uid).Run() &&
                       Statement(db_, "DELETE FROM sessions WHERE uid = ?").Bind(1, uid).Run() &&
                       ApplyItemsLocked(uid, startingItems, changed) == ItemChange::Applied;
    if (!reset) {
        Exec("ROLLBACK");
        return false;
    }
    return Exec("COMMIT");
}

bool GameCenterStore::ExpireSession(int64_t uid) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "DELETE FROM sessions WHERE uid = ?");
    // A DELETE that matches nothing still succeeds, so the change count is what tells an ended
    // session from none.
    return s.Bind(1, uid).Run() && sqlite3_changes(db_) > 0;
}

}  // namespace dh::devserver
