/*
 * Sets up an account's decoration lists and derives a decoration's state from them. An id may sit
 * in several lists at once, so the state is decided by the order of lookup and not stored.
 */
#include "gamecenter/AccountCenterData.h"

#include <algorithm>

namespace dh {
namespace {

bool Contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void AccountCenterDataExtentions::Init(AccountCenterData& data) {
    data.equipDecoration = {1000, 2000, 3000};
    data.equipDecoration.reserve(4);
    data.unlockDecoration = {1000, 2000, 3000};
    data.unlockDecoration.reserve(8);
    data.newDecoration.clear();
    data.newDecoration.reserve(8);
    data.offtenUseJobs.clear();
}

// Equip wins over New, and New over Unlock: after Init, 1000 is in both the equipped and unlocked
// lists and reads as Equip. An id in no list is Lock.
DecorationState AccountCenterDataExtentions::GetState(const AccountCenterData& data, int32_t id) {
    if (Contains(data.equipDecoration, id)) return DecorationState::Equip;
    if (Contains(data.newDecoration, id)) return DecorationState::New;
    if (Contains(data.unlockDecoration, id)) return DecorationState::Unlock;
    return DecorationState::Lock;
}

void AccountCenterDataExtentions::RemoveNew(AccountCenterData& data, int32_t newId) {
    std::erase(data.newDecoration, newId);
}

}  // namespace dh
