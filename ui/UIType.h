#pragma once
// The settings a panel template carries: layer, show mode, mask opacity and sorting mode.
#include "ui/UIPanelEnum.h"

namespace dh {

struct UIType {
    bool isClearReverseChange = false;
    UIFormType UI_FormType = UIFormType::Normal;
    UIShowType UI_ShowType = UIShowType::Normal;
    UIPenetrateType UI_PenetrateType = UIPenetrateType::Transparency;
    UISortingOrderType UI_SortingOrderType = UISortingOrderType::FixedType;
};

}  // namespace dh
