#pragma once
// Queries and set-up of the account record.
#include <string_view>

#include "gamecenter/LoginData.h"

namespace dh {

class LoginDataExtension {
  public:
    // Real-name status 2, the account centre with its defaults, empty lists.
    static void Init(LoginData& loginData);
    static bool IsBind(const LoginData& loginData, std::string_view channel);
    static int32_t BindCount(const LoginData& loginData);
    // Among the non-empty bindings that do not start with "1-", exactly one remains and it is
    // `channel`.
    static bool OnlyBind(const LoginData& loginData, std::string_view channel);
    // `del` is an integer and the device clock is still before it.
    static bool GetDeleteState(const LoginData& loginData);
    static bool GetDeleteStateAt(const LoginData& loginData, int64_t deviceNow);
    // Count of item 1 (candy) in the item store, 0 without one.
    static int32_t GetCandyNum();
    static bool IsOldUserAfterCandyShop(const LoginData&) { return true; }
    template <class ShopData>
    static bool IsFirstCharge(const LoginData&, const ShopData*) {
        return false;
    }
};

}  // namespace dh
