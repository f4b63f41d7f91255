/*
 * Turns the account record into one JSON object whose members keep the order in which they are
 * added. ToJson writes the plain fields itself and takes the nested records from the helpers,
 * which each return a finished object. A nested record that is not there becomes JSON null, so its
 * name still appears in the result. The session comes from the caller's argument; the Session
 * field is not read.
 */
#include "gamecenter/LoginData.h"

namespace dh {
namespace {

Json AccountJson(const AccountCenterData& a) {
    // JSON member names must be text, so the numeric job key 3 is written as "3". With no jobs the
    // member is {} and not null.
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
    // A missing list and an empty one both come out as [], so the result does not tell them apart.
    Json items = Json::array();
    if (s.limitItems)
        for (const auto& i : *s.limitItems)
            items.push_back(
                {{"purchaseId", i.purchaseId}, {"startTime", i.startTime}, {"endTime", i.endTime}});
    return Json{{"limitItems", items}};
}

Json DiscountJson(const DiscountActivityData& d) {
    // Started explicitly as an array: a default Json is null and would stay null when there are no
    // prices.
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
    // Members appended in order to a vector reserved once (the object's keys are unique, so
    // the lookup of each assignment is not needed).
    Json j = Json::object();
    // This reaches the object's own storage, so emplace_back makes no check for a name that is
    // already there. A name added twice below would appear twice in the output.
    auto& members = j.get_ref<Json::object_t&>();
    // Room for the 31 members below, so the vector does not reallocate while it is filled; more
    // members would still work, at the cost of a regrowth.
    members.reserve(32);
    members.emplace_back("PhoneNum", PhoneNum);
    members.emplace_back("UId", UId);
    members.emplace_back("Session", std::string(sessionText));
    members.emplace_back("IsRealName", IsRealName);
    members.emplace_back("accountCenterData",
                         accountCenterData ? AccountJson(*accountCenterData) : Json());
    members.emplace_back("HonorAchieve", HonorAchieve);
    members.emplace_back("FinishAchieves", FinishAchieves);
    members.emplace_back("BindFrom", BindFrom);
    members.emplace_back("BindFromOpenIds", BindFromOpenIds);
    members.emplace_back("del", del);
    members.emplace_back("IsValidSession", IsValidSession);
    members.emplace_back("OpenId", OpenId);
    members.emplace_back("OpenIdForSDK", OpenIdForSDK);
    members.emplace_back("Device", Device);
    members.emplace_back("LeftTime", LeftTime);
    members.emplace_back("NextWatchTime", NextWatchTime);
    members.emplace_back("quickLoginMsg", quickLoginMsg);
    members.emplace_back("Gold", Gold);
    members.emplace_back("BatGold", BatGold);
    members.emplace_back("Discount", Discount);
    members.emplace_back("GameHelpM", GameHelpM);
    members.emplace_back("IDCard", IDCard);
    members.emplace_back("IDName", IDName);
    members.emplace_back("ADCount", ADCount);
    members.emplace_back("rcdVer", rcdVer);
    members.emplace_back("rcdLen", rcdLen);
    members.emplace_back("newFish", newFish);
    members.emplace_back("totalPay", totalPay);
    members.emplace_back("shopTimeLimitData",
                         shopTimeLimitData ? LimitJson(*shopTimeLimitData) : Json());
    members.emplace_back("discountActivityData",
                         discountActivityData ? DiscountJson(*discountActivityData) : Json());
    members.emplace_back("ExpireTime", ExpireTime);
    return j;
}

}  // namespace dh
