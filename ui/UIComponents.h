#pragma once
// Makes the UI framework's template components available to object templates: "UIBase" (and
// the message box "ShowMessageResize", which takes the same fields) with its fields
// "baseType" ({"isClearReverseChange", "UI_FormType", "UI_ShowType", "UI_PenetrateType",
// "UI_SortingOrderType"}, enumerations by member name or number) and "isClickClose";
// "GlobalNode" with "_aliasPath" (string); without fields: the list cell
// "LuaListScrollerCellView", the badge "RedPointItem", the pointer components
// (UIPointerHandler, UIPointerClick, ..., UIEventListener, UIPassEventHandler,
// MouseDownDHandler), EmptyRaycast and the input stops.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/ComponentRegistry.h"

namespace dh {

void RegisterUIComponents();
// The template field reader of UIBase and its subclasses ("baseType", "isClickClose"); panels
// of other subsystems register with it too.
bool ReadUIBase(engine::Component& component, const nlohmann::json& fields,
                const engine::ReferenceResolver& resolve, std::string& error);

}  // namespace dh
