#pragma once
// Makes the UI framework's template components available to object templates: "UIBase" (and
// the message box "ShowMessageResize", which takes the same fields) with its fields "baseType" ({"isClearReverseChange", "UI_FormType", "UI_ShowType",
// "UI_PenetrateType", "UI_SortingOrderType"}, enumerations by member name or number) and
// "isClickClose"; the list cell "LuaListScrollerCellView" (no fields).
namespace dh {

void RegisterUIComponents();

}  // namespace dh
