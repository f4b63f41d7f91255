#pragma once
#include "config/PurchaseShopConfig.h"
#include "core/Signal.h"

namespace dh {

// A candy pack was picked elsewhere; the open buy dialog buys it.
class ClickNormalItemSignal : public Signal<PurchaseShopData*> {};

}  // namespace dh
