#include "gamecenter/LoginData.h"

namespace dh {
namespace {

Json AccountJson(const AccountCenterData& a) {
    Json jobs = Json::object();
    for (auto [k, v] : a.offtenUseJobs) jobs[std::to_string(k)] = v;
    return Json{{"nickName", a.nickName},
                {"FreeRenameCount", a.FreeRenameCount},
                {"equipDecoration", a.equipDecoration},
                {"unlockDecoration", a.unlockDecoration},
                {"newDecoration", a.newDecoration},
                {"offtenUseJobs", jobs}};
}

Json LimitJson(const ShopTimeLimitData& s) {
    Json items = Json::array();
    if (s.limitItems)
        for (const auto& i : *s.limitItems)
            items.push_back(
                {{"purchaseId", i.purchaseId}, {"startTime", i.startTime}, {"endTime", i.endTime}});
    return Json{{"limitItems", items}};
}

Json DiscountJson(const DiscountActivityData& d) {
    Json prices = Json::array();
    for (const auto& p : d.purchasePrices)
        prices.push_back({{"purchaseId", p.purchaseId},
                          {"singlePrice", p.singlePrice},
                          {"collectionPrice", p.collectionPrice}});
    return Json{{"activityId", d.activityId},
                {"startTime", d.startTime},
                {"endTime", d.endTime},
                {"purchasePrices", prices}};
}

}  // namespace

Json LoginData::ToJson(std::string_view sessionText) const {
    Json j = Json::object();
    j["PhoneNum"] = PhoneNum;
    j["UId"] = UId;
    j["Session"] = std::string(sessionText);
    j["IsRealName"] = IsRealName;
    j["accountCenterData"] = accountCenterData ? AccountJson(*accountCenterData) : Json();
    j["HonorAchieve"] = HonorAchieve;
    j["FinishAchieves"] = FinishAchieves;
    j["BindFrom"] = BindFrom;
    j["BindFromOpenIds"] = BindFromOpenIds;
    j["del"] = del;
    j["IsValidSession"] = IsValidSession;
    j["OpenId"] = OpenId;
    j["OpenIdForSDK"] = OpenIdForSDK;
    j["Device"] = Device;
    j["LeftTime"] = LeftTime;
    j["NextWatchTime"] = NextWatchTime;
    j["quickLoginMsg"] = quickLoginMsg;
    j["Gold"] = Gold;
    j["BatGold"] = BatGold;
    j["Discount"] = Discount;
    j["GameHelpM"] = GameHelpM;
    j["IDCard"] = IDCard;
    j["IDName"] = IDName;
    j["ADCount"] = ADCount;
    j["rcdVer"] = rcdVer;
    j["rcdLen"] = rcdLen;
    j["newFish"] = newFish;
    j["totalPay"] = totalPay;
    j["shopTimeLimitData"] = shopTimeLimitData ? LimitJson(*shopTimeLimitData) : Json();
    j["discountActivityData"] = discountActivityData ? DiscountJson(*discountActivityData) : Json();
    j["ExpireTime"] = ExpireTime;
    return j;
}

}  // namespace dh
