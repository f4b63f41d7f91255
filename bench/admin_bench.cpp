// bench-deps: dh_devserver
// The admin page's account pages on 10,000 accounts (two items each, every other one with a
// session): a page of 50 rows through GameCenterStore::ListAccounts, at the start of the table
// and at its end (keyset paging: the same cost wherever the page is), beside the floor — the
// same two queries (the page's accounts, then the items of its uid range) on a raw SQLite
// connection with its statements prepared once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devserver/gamecenter/GameCenterStore.h"

namespace {

namespace fs = std::filesystem;
using dh::devserver::AccountSummary;
using dh::devserver::GameCenterStore;
using dh::devserver::StoredItem;

constexpr int kAccounts = 10000;
constexpr int kPage = 50;

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Removes the database when the process ends.
struct TempDatabase {
    fs::path path;
    ~TempDatabase() {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix, ec);
    }
};

// A database of kAccounts accounts, made once per process.
const fs::path& Database() {
    static TempDatabase made;
    static const fs::path file = [] {
        const fs::path path =
            fs::temp_directory_path() / ("admin_bench_" + std::to_string(getpid()) + ".sqlite3");
        GameCenterStore store;  // creates the tables
        std::string error;
        store.Open(path, error);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        Exec(db, "BEGIN");
        Exec(db,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
             "INSERT INTO accounts(open_id, created) SELECT 'device:' || i, 0 FROM n");
        Exec(db, "INSERT INTO device_bindings SELECT uid, 'phone-' || uid FROM accounts");
        Exec(db,
             "INSERT INTO sessions SELECT uid, hex(randomblob(16)), 'phone-' || uid "
             "FROM accounts WHERE uid % 2 = 0");
        Exec(db, "INSERT INTO items(uid, item_id, num) SELECT uid, 1, 100 FROM accounts");
        Exec(db, "INSERT INTO items(uid, item_id, num) SELECT uid, 1001, 3 FROM accounts");
        Exec(db, "COMMIT");
        sqlite3_close(db);
        made.path = path;
        return path;
    }();
    return file;
}

void ListAccounts(benchmark::State& state) {
    GameCenterStore store;
    std::string error;
    store.Open(Database(), error);
    const int64_t after = state.range(0);
    for (auto _ : state) {
        std::vector<AccountSummary> page = store.ListAccounts(after, kPage);
        benchmark::DoNotOptimize(page);
        if (page.size() != size_t(kPage)) state.SkipWithError("short page");
    }
}
BENCHMARK(ListAccounts)->Arg(0)->Arg(kAccounts - kPage);

// The floor: the page's two queries on one raw connection, statements prepared once (the
// accounts exist: every item row has its account on the page).
void RawSqlitePage(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(Database().c_str(), &db);
    sqlite3_stmt* accounts = nullptr;
    sqlite3_stmt* items = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT a.uid, a.open_id, COALESCE(d.device, ''), a.created, "
                       "EXISTS(SELECT 1 FROM sessions s WHERE s.uid = a.uid) FROM accounts a "
                       "LEFT JOIN device_bindings d ON d.uid = a.uid WHERE a.uid > ? ORDER BY "
                       "a.uid LIMIT ?",
                       -1, &accounts, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT uid, item_id, num, date, time FROM items WHERE uid > ? AND uid <= ? "
                       "ORDER BY uid, item_id",
                       -1, &items, nullptr);
    const int64_t after = state.range(0);
    for (auto _ : state) {
        std::vector<AccountSummary> page;
        sqlite3_bind_int64(accounts, 1, after);
        sqlite3_bind_int(accounts, 2, kPage);
        while (sqlite3_step(accounts) == SQLITE_ROW)
            page.push_back({sqlite3_column_int64(accounts, 0),
                            reinterpret_cast<const char*>(sqlite3_column_text(accounts, 1)),
                            reinterpret_cast<const char*>(sqlite3_column_text(accounts, 2)),
                            sqlite3_column_int64(accounts, 3),
                            sqlite3_column_int(accounts, 4) != 0,
                            {}});
        sqlite3_reset(accounts);
        sqlite3_bind_int64(items, 1, after);
        sqlite3_bind_int64(items, 2, page.back().uid);
        auto account = page.begin();
        while (sqlite3_step(items) == SQLITE_ROW) {
            while (account->uid < sqlite3_column_int64(items, 0)) ++account;
            account->items.push_back({sqlite3_column_int(items, 1), sqlite3_column_int(items, 2),
                                      sqlite3_column_int64(items, 3),
                                      sqlite3_column_int64(items, 4), 0});
        }
        sqlite3_reset(items);
        benchmark::DoNotOptimize(page);
    }
    sqlite3_finalize(accounts);
    sqlite3_finalize(items);
    sqlite3_close(db);
}
BENCHMARK(RawSqlitePage)->Arg(0)->Arg(kAccounts - kPage);

}  // namespace
