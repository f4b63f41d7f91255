#pragma once
// What the shop tables learn of the player: the language of UserInfo for the price texts, and
// whether the platform is a desktop one for the desktop and phone variants of the entries.
#include "engine/platform/Device.h"

namespace dh {

class ShopPlayerInfo {
  public:
    // Hands both to PurchaseShopConfig for the process. They are read from the current engine
    // at each use: a language chosen later shows at once.
    static void Wire();
    // Windows, Linux and macOS players run the desktop build; phones and browsers do not.
    static bool IsDesktop(engine::RuntimePlatform platform);
};

}  // namespace dh
