#pragma once
// The account-centre part of the account record: nickname and decorations.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Signal.h"

namespace dh {

enum class DecorationState : int32_t { Lock = 1, Unlock = 2, Equip = 4, New = 8 };

struct AccountCenterData {
    std::string nickName;
    int32_t FreeRenameCount = 0;
    std::vector<int32_t> equipDecoration;
    std::vector<int32_t> unlockDecoration;
    std::vector<int32_t> newDecoration;
    std::map<int32_t, int32_t> offtenUseJobs;
};

// Carries the new nickname.
class NickNameChangeSignal : public Signal<std::string> {};

class AccountCenterDataExtentions {
  public:
    // The three default decorations equipped and unlocked; nothing new; no jobs.
    static void Init(AccountCenterData& data);
    static DecorationState GetState(const AccountCenterData& data, int32_t id);
    static void RemoveNew(AccountCenterData& data, int32_t newId);
};

}  // namespace dh
