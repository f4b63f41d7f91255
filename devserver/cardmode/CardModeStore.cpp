/*
 * Keeps card-mode accounts in memory and stores them in one SQLite table as JSON text. An account
 * is read from its row on first use, changed by callers through the returned reference, and
 * written back only when they call Save. Ranking, listing and counting query the table, so they
 * show what was last saved, not changes still in memory. One mutex guards the map and the queries;
 * Open takes no lock and must come first.
 */
#include "devserver/cardmode/CardModeStore.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

// Finalizes its statement on leaving scope, early returns included. A failed prepare leaves stmt
// null; sqlite3_step then returns an error code, which callers treat as no row or as a failed
// write.
struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

// Copies the column at once, because SQLite's pointer does not outlive the next step or finalize.
// A NULL column gives an empty string.
std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

CardModeStore::~CardModeStore() {
    if (db_) sqlite3_close(db_);
}

bool CardModeStore::Open(const std::filesystem::path& file, std::string& error) {
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    // The game-center service writes the same file on its own connection (in WAL mode), and
    // like it this connection syncs at checkpoints only.
    sqlite3_busy_timeout(db_, 5000);
    // This setting belongs to the connection and is not stored in the file, so it must be issued
    // at each open.
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    char* message = nullptr;
    const char* schema =
        "CREATE TABLE IF NOT EXISTS cardmode_accounts (uid INTEGER PRIMARY KEY, openid TEXT NOT "
        "NULL, "
        "stars INTEGER NOT NULL, state TEXT NOT NULL)";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("card-mode table: ") + (message ? message : "refused");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// std::map keeps references valid while other entries are added, so callers may hold the result as
// long as nothing erases the entry. The entry is made before the query, so an account without a
// row stays at its defaults.
CardAccount& CardModeStore::Account(int64_t uid) {
    std::lock_guard lock(mutex_);
    if (const auto found = accounts_.find(uid); found != accounts_.end()) return found->second;
    CardAccount& account = accounts_[uid];
    Statement select(db_, "SELECT state FROM cardmode_accounts WHERE uid = ?");
    sqlite3_bind_int64(select.stmt, 1, uid);
    if (sqlite3_step(select.stmt) == SQLITE_ROW && !account.FromJson(Text(select.stmt, 0)))
        engine::Log::Error("card mode: the stored run of account " + std::to_string(uid) +
                           " is unreadable; starting afresh");
    return account;
}

// Saves only an account that Account has already loaded; for another uid it returns false without
// touching the database.
bool CardModeStore::Save(int64_t uid, const std::string& openId) {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(uid);
    if (found == accounts_.end()) return false;
    // A uid conflict turns the insert into an update, so first and later saves share one
    // statement. The stars column repeats what state implies, so that Ranking can sort without
    // parsing JSON.
    Statement upsert(
        db_,
        "INSERT INTO cardmode_accounts (uid, openid, stars, state) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(uid) DO UPDATE SET openid = excluded.openid, stars = excluded.stars, "
        "state = excluded.state");
    const std::string state = found->second.ToJson();
    sqlite3_bind_int64(upsert.stmt, 1, uid);
    sqlite3_bind_text(upsert.stmt, 2, openId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert.stmt, 3, found->second.StarTotal());
    sqlite3_bind_text(upsert.stmt, 4, state.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(upsert.stmt) != SQLITE_DONE) {
        engine::Log::Error("card mode: cannot save account " + std::to_string(uid) + ": " +
                           sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

std::vector<RankEntry> CardModeStore::Ranking(int limit) {
    std::lock_guard lock(mutex_);
    Statement select(
        db_,
        "SELECT openid, stars FROM cardmode_accounts WHERE stars > 0 ORDER BY stars DESC, uid "
        "LIMIT ?");
    sqlite3_bind_int(select.stmt, 1, limit);
    std::vector<RankEntry> ranking;
    while (sqlite3_step(select.stmt) == SQLITE_ROW)
        ranking.push_back({Text(select.stmt, 0), sqlite3_column_int(select.stmt, 1)});
    return ranking;
}

// Pages by uid instead of by offset: with uids 3, 7 and 9 and a limit of 2, afterUid 0 gives 3 and
// 7, and passing 7 next gives 9.
std::vector<CardRunSummary> CardModeStore::ListRuns(int64_t afterUid, int limit) {
    std::lock_guard lock(mutex_);
    Statement select(db_,
                     "SELECT uid, openid, stars, state FROM cardmode_accounts WHERE uid > ? "
                     "ORDER BY uid LIMIT ?");
    sqlite3_bind_int64(select.stmt, 1, afterUid);
    sqlite3_bind_int(select.stmt, 2, limit);
    std::vector<CardRunSummary> runs;
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        CardRunSummary run{sqlite3_column_int64(select.stmt, 0),
                           Text(select.stmt, 1),
                           sqlite3_column_int(select.stmt, 2),
                           {}};
        run.account.FromJson(Text(select.stmt, 3));  // an unreadable one lists as fresh
        runs.push_back(std::move(run));
    }
    return runs;
}

int64_t CardModeStore::CountRuns() {
    std::lock_guard lock(mutex_);
    Statement count(db_, "SELECT count(*) FROM cardmode_accounts");
    return sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int64(count.stmt, 0) : 0;
}

bool CardModeStore::ResetAccount(int64_t uid) {
    std::lock_guard lock(mutex_);
    // The copy is overwritten in place; erasing it would leave dangling the references that
    // Account has handed out. As the entry stays in the map, a later Save can insert the row
    // again.
    if (const auto found = accounts_.find(uid); found != accounts_.end())
        found->second = CardAccount{};
    Statement remove(db_, "DELETE FROM cardmode_accounts WHERE uid = ?");
    sqlite3_bind_int64(remove.stmt, 1, uid);
    if (sqlite3_step(remove.stmt) != SQLITE_DONE) {
        engine::Log::Error("card mode: cannot reset account " + std::to_string(uid) + ": " +
                           sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

}  // namespace dh::devserver
