#pragma once
// The card-mode records in the game-center database (table "cardmode_accounts", on a
// connection of its own): each account's progress and run, and the star ranking. Accounts
// read once stay in memory, so every connection of an account sees the same run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/cardmode/CardRun.h"

struct sqlite3;

namespace dh::devserver {

struct RankEntry {
    std::string openId;
    int32_t stars = 0;
};

// One account's card-mode record as the admin page lists it: its progress and its run.
struct CardRunSummary {
    int64_t uid = 0;
    std::string openId;
    int32_t stars = 0;
    CardAccount account;
};

class CardModeStore {
  public:
    CardModeStore() = default;
    ~CardModeStore();
    CardModeStore(const CardModeStore&) = delete;
    CardModeStore& operator=(const CardModeStore&) = delete;

    bool Open(const std::filesystem::path& file, std::string& error);
    // The account's progress (a fresh one when it has none); stays valid while the store lives.
    CardAccount& Account(int64_t uid);
    // Writes the account through; false (logged) when the database refused.
    bool Save(int64_t uid, const std::string& openId);
    // The best accounts by stars, most first (ties: the earlier account).
    std::vector<RankEntry> Ranking(int limit);
    // The stored records in uid order after `afterUid` (at most `limit`), and their count.
    std::vector<CardRunSummary> ListRuns(int64_t afterUid, int limit);
    int64_t CountRuns();
    // Clears the account's progress and run: its record leaves the database and a copy held in
    // memory starts afresh (a connection playing it sees the fresh one). False (logged) when
    // the database refused.
    bool ResetAccount(int64_t uid);

  private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<int64_t, CardAccount> accounts_;
};

}  // namespace dh::devserver
