#pragma once
// Makes the UI framework's template components available to object templates: "UIBase" (and
// the message box "ShowMessageResize", which takes the same fields) with its fields
// "baseType" ({"isClearReverseChange", "UI_FormType", "UI_ShowType", "UI_PenetrateType",
// "UI_SortingOrderType"}, enumerations by member name or number) and "isClickClose";
// "GlobalNode" with "_aliasPath" (string); the adaptation components ("AdjustFullScreenCommon"
// with its rule list, "AdjustScreenScale", "SafeArea"), the text and image helpers
// ("UITextMeshAdapt", "CustomContentSizeFitter", "LanguageAdjustText" with "languagesSet",
// "MultiImage", "UIMultiImage", "MultiColor", "Image2", "SlicedFilledImage", "CircleImage",
// "DelayDestory") and "UIComponentRef", each with the fields of its class (vectors as arrays
// of numbers, objects as paths in the template, "" for the root); pictures (sprites) come
// from code. Without fields: "AutoAdjustText", "LuaListScroller", the list cell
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
