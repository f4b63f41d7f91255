#pragma once
// The framework's panel ids and the settings enumerations of panels (values are fixed).
#include <cstdint>

namespace dh {

enum class UIPanelEnum : int32_t {
    PurchaseCandyBuyPanel = 0,
    ShowMessageResize = 1,
    ShowMessagePvPBuy = 2
};
enum class UIFormType : int32_t { Normal = 0, PopUp = 1 };
enum class UIShowType : int32_t { Normal = 0, Reverse = 1, HideOther = 2 };
enum class UIPenetrateType : int32_t {
    Transparency = 0,
    HalfTransparency = 1,
    UnTransparencey = 2,
    Penetrate = 3
};
enum class UISortingOrderType : int32_t { FixedType = 0, OpenOrder = 1 };

// The member name ("ShowMessageResize"); "" for a value outside the enumeration.
const char* UIPanelEnumName(UIPanelEnum panel);

}  // namespace dh
