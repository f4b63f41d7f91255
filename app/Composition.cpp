#include "app/Composition.h"

#include "audio/AudioManager.h"
#include "boot/LuaManagerPVP.h"
#include "config/CardCollegeItem.h"
#include "effects/CaptureComponents.h"
#include "effects/EffectsComponents.h"
#include "engine/anim/AnimComponents.h"
#include "engine/camera/CameraComponents.h"
#include "engine/render/RenderComponents.h"
#include "gamecenter/ShopPlayerInfo.h"
#include "lua/bind/Bindings.h"
#include "sdkstub/java/TesselMessageUtils.h"
#include "shop/SDKManagerLinks.h"
#include "shop/ShopComponents.h"
#include "ui/UIComponents.h"

namespace dh::app {

void WireSubsystems() {
    // The Lua host fills each environment it creates with the native modules and the bindings.
    LuaManagerPVP::SetEnvironmentSetUp(&lua::SetUpScriptEnvironment);
    // Panel templates carry the UI framework's components.
    RegisterUIComponents();
    // ...and the sound triggers, which animator controllers and timelines also name, so they
    // are known before the first of those is read.
    AudioManager::RegisterComponents();
    RegisterConfigComponents();
    // ...and the purchase dialogs.
    RegisterShopComponents();
    // Screen templates carry capture cameras and the capture, QR code and picture components.
    engine::RegisterCameraComponents();
    RegisterCaptureComponents();
    // Card templates carry renderers, particles, animators, skeletons, timelines and the
    // skins, dissolves and sorting helpers on them.
    engine::RegisterRenderComponents();
    engine::RegisterAnimComponents();
    RegisterEffectsComponents();
    // The shop tables show prices in the player's language and pick the platform's entries.
    ShopPlayerInfo::Wire();
    // The SDK manager records paid orders and checks them and the session with the game center.
    LinkSDKManager();
    // The stand-in SDK's Java side (on a device the SDK ships its own Java classes).
    sdkstub::TesselMessageUtils::Register();
}

}  // namespace dh::app
