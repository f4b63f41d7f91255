/*
 * Fills the SDK manager's callback table so that its payment and login flow can reach the order
 * record and the game-center service. Each entry looks its service up through Instance() at the
 * time of the call, so none of them holds on to an object of one engine.
 */
#include "shop/SDKManagerLinks.h"

#include "gamecenter/Proto.h"
#include "sdk/SDKManager.h"
#include "shop/RecordUnFinishOrder.h"

namespace dh {

void LinkSDKManager() {
    SDKManager::Links& links = SDKManager::links;
    links.hasUnfinishedOrder = [] { return RecordUnFinishOrder::Instance().IsHaveUnFinishOrder(); };
    links.recordShopOrder = [](const std::string& orderId, int32_t shopId) {
        RecordUnFinishOrder::Instance().AddUnFinishOrder(orderId, shopId);
    };
    links.recordDlcOrder = [](const std::string& orderId, const std::vector<std::string>& dlcs) {
        RecordUnFinishOrder::Instance().AddUnFinishOrder(orderId, dlcs);
    };
    // Handing out an order uses up one of its ten checks: GetLast(10) passes orders whose
    // RetryCount is below 10, and the count rises here, before the check's result is known.
    links.nextOrderToCheck = []() -> std::optional<std::string> {
        UnFinishOrder* order = RecordUnFinishOrder::Instance().GetLast(10);
        if (!order) return std::nullopt;
        ++order->RetryCount;
        return order->OrderId;
    };
    links.checkOrdId = [](const std::string& orderId, std::function<void()> success,
                          std::function<void()> failed) {
        Proto::Instance().Login().Call_CheckOrdId(std::move(success), std::move(failed), {orderId});
    };
    links.checkSession = [](std::function<void()> success, std::function<void()> failed) {
        Proto::Instance().Login().Call_CheckSession(std::move(success), std::move(failed));
    };
    links.isSessionValid = [] { return Proto::Instance().Login().LoginData().IsValidSession; };
    links.saveLoginData = [] { Proto::Instance().Login().SaveLoginData(); };
    links.queueStoredOrders = [] { return RecordUnFinishOrder::Instance().QueueStoredOrders(); };
}

}  // namespace dh
