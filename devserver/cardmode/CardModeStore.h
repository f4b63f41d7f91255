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

  private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<int64_t, CardAccount> accounts_;
};

}  // namespace dh::devserver
