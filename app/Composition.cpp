#include "app/Composition.h"

#include "boot/LuaManagerPVP.h"
#include "effects/CaptureComponents.h"
#include "effects/EffectsComponents.h"
#include "engine/anim/AnimComponents.h"
#include "engine/render/RenderComponents.h"
#include "gamecenter/Proto.h"
#include "gamecenter/ShopPlayerInfo.h"
#include "lua/bind/Bindings.h"
#include "sdk/SDKManager.h"
#include "sdkstub/java/TesselMessageUtils.h"
#include "shop/RecordUnFinishOrder.h"
#include "ui/UIComponents.h"

namespace dh::app {

namespace {

// The SDK manager records paid orders and checks them and the session with the game center.
void LinkSdkManager() {
    SDKManager::Links& links = SDKManager::links;
    links.hasUnfinishedOrder = [] { return RecordUnFinishOrder::Instance().IsHaveUnFinishOrder(); };
    links.recordShopOrder = [](const std::string& orderId, int32_t shopId) {
        RecordUnFinishOrder::Instance().AddUnFinishOrder(orderId, shopId);
    };
    links.recordDlcOrder = [](const std::string& orderId, const std::vector<std::string>& dlcs) {
        RecordUnFinishOrder::Instance().AddUnFinishOrder(orderId, dlcs);
    };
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
}

}  // namespace

void WireSubsystems() {
    // The Lua host fills each environment it creates with the native modules and the bindings.
    LuaManagerPVP::SetEnvironmentSetUp(&lua::SetUpScriptEnvironment);
    // Panel templates carry the UI framework's components.
    RegisterUIComponents();
    // Screen templates carry the QR code and picture components.
    RegisterCaptureComponents();
    // Card templates carry renderers, particles, animators, skeletons, timelines and the
    // skins, dissolves and sorting helpers on them.
    engine::RegisterRenderComponents();
    engine::RegisterAnimComponents();
    RegisterEffectsComponents();
    // The shop tables show prices in the player's language and pick the platform's entries.
    ShopPlayerInfo::Wire();
    LinkSdkManager();
    // The stand-in SDK's Java side (on a device the SDK ships its own Java classes).
    sdkstub::TesselMessageUtils::Register();
}

}  // namespace dh::app
