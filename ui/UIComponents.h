#pragma once
// Makes the UI framework's template components available to object templates: "UIBase"
// with its fields "baseType" ({"isClearReverseChange", "UI_FormType", "UI_ShowType",
// "UI_PenetrateType", "UI_SortingOrderType"}, enumerations by member name or number) and
// "isClickClose".
namespace dh {

void RegisterUIComponents();

}  // namespace dh
