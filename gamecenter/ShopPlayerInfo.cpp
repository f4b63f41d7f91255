/*
 * Registers two callbacks with the shop tables, one for the language and one for the desktop test.
 */
#include "gamecenter/ShopPlayerInfo.h"

#include "config/PurchaseShopConfig.h"
#include "gamecenter/UserInfo.h"

namespace dh {

void ShopPlayerInfo::Wire() {
    // Captures nothing, so no reference to one engine's UserInfo is kept.
    PurchaseShopConfig::SetLanguage([] { return UserInfo::Instance().Langue(); });
    PurchaseShopConfig::SetIsDesktopBuild([] { return IsDesktop(engine::Device::Platform()); });
}

bool ShopPlayerInfo::IsDesktop(engine::RuntimePlatform platform) {
    using P = engine::RuntimePlatform;
    return platform == P::WindowsPlayer || platform == P::LinuxPlayer || platform == P::OSXPlayer;
}

}  // namespace dh
