/*
 * Turns each panel id into its text name, which UIPanelPath builds into template paths, so these
 * strings must match the asset names.
 */
#include "ui/UIPanelEnum.h"

namespace dh {

const char* UIPanelEnumName(UIPanelEnum panel) {
    switch (panel) {
        case UIPanelEnum::PurchaseCandyBuyPanel:
            return "PurchaseCandyBuyPanel";
        case UIPanelEnum::ShowMessageResize:
            return "ShowMessageResize";
        case UIPanelEnum::ShowMessagePvPBuy:
            return "ShowMessagePvPBuy";
    }
    return "";
}

}  // namespace dh
