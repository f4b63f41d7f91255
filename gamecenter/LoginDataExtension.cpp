/*
 * Answers questions about the account record and gives a fresh one its starting values. The
 * binding queries read BindFrom, the deletion queries compare `del` with a clock, and the candy
 * count comes from the item store instead of the record.
 */
#include "gamecenter/LoginDataExtension.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "gamecenter/GameItemMgr.h"

namespace dh {

void LoginDataExtension::Init(LoginData& loginData) {
    loginData.IsRealName = 2;
    loginData.accountCenterData = std::make_shared<AccountCenterData>();
    AccountCenterDataExtentions::Init(*loginData.accountCenterData);
    // Only capacity is set aside here; the sizes of the lists do not change.
    loginData.HonorAchieve.reserve(4);
    loginData.FinishAchieves.reserve(8);
    loginData.BindFrom.reserve(2);
}

bool LoginDataExtension::IsBind(const LoginData& loginData, std::string_view channel) {
    return std::find(loginData.BindFrom.begin(), loginData.BindFrom.end(), channel) !=
           loginData.BindFrom.end();
}

int32_t LoginDataExtension::BindCount(const LoginData& loginData) {
    return static_cast<int32_t>(loginData.BindFrom.size());
}

bool LoginDataExtension::OnlyBind(const LoginData& loginData, std::string_view channel) {
    const std::string* only = nullptr;
    int count = 0;
    for (const std::string& b : loginData.BindFrom) {
        // With {"", "1-5", "abc"} the first two are skipped and "abc" is the only one left; a
        // second "abc" would raise the count to 2 and give false.
        if (b.empty() || b.starts_with("1-")) continue;
        only = &b;
        ++count;
    }
    // The count is tested first because `only` is null when nothing was left.
    return count == 1 && *only == channel;
}

bool LoginDataExtension::GetDeleteStateAt(const LoginData& loginData, int64_t deviceNow) {
    int64_t when = 0;
    // Text that does not parse gives false before the clock is looked at; so does a clock exactly
    // equal to `when`.
    return ProtoParse::ParseInt64(loginData.del, when) && deviceNow < when;
}

bool LoginDataExtension::GetDeleteState(const LoginData& loginData) {
    auto now = static_cast<int64_t>(std::floor(engine::Engine::Current().WallClock()));
    return GetDeleteStateAt(loginData, now);
}

int32_t LoginDataExtension::GetCandyNum() {
    auto item = GameItemMgr::Instance().GetItem(1);
    return item ? item->Num() : 0;
}

}  // namespace dh
