#pragma once
// The account record: what the client knows about the logged-in player between answers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamecenter/AccountCenterData.h"
#include "gamecenter/DiscountActivityData.h"
#include "gamecenter/ProtoParse.h"
#include "gamecenter/ShopTimeLimitData.h"

namespace dh {

struct LoginData {
    std::string PhoneNum;
    int64_t UId = 0;
    std::string Session;
    int32_t IsRealName = 0;
    std::shared_ptr<AccountCenterData> accountCenterData;
    std::vector<int32_t> HonorAchieve;
    std::vector<int32_t> FinishAchieves;
    std::vector<std::string> BindFrom;
    std::vector<std::string> BindFromOpenIds;
    std::string del;  // Unix time of a requested deletion, as text, or empty
    bool IsValidSession = false;
    std::string OpenId;
    std::string OpenIdForSDK;
    std::string Device;
    int32_t LeftTime = 0;
    int32_t NextWatchTime = 0;
    bool quickLoginMsg = false;
    int32_t Gold = 0;
    int32_t BatGold = 0;
    int32_t Discount = 0;
    int32_t GameHelpM = 0;
    std::string IDCard;
    std::string IDName;
    std::string ADCount;
    int32_t rcdVer = 0;
    int64_t rcdLen = 0;
    bool newFish = false;
    int32_t totalPay = 0;
    std::shared_ptr<ShopTimeLimitData> shopTimeLimitData;
    std::shared_ptr<DiscountActivityData> discountActivityData;
    int32_t ExpireTime = 0;

    // Every field in declaration order; the session is written as given (callers store it
    // encrypted).
    Json ToJson(std::string_view sessionText) const;
};

}  // namespace dh
