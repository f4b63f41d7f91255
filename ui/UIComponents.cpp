#include "ui/UIComponents.h"

#include <array>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"
#include "ui/EmptyRaycast.h"
#include "ui/GlobalNode.h"
#include "ui/LuaListScroller.h"
#include "ui/MouseDownDHandler.h"
#include "ui/RedPointItem.h"
#include "ui/ShowMessageResize.h"
#include "ui/UIBase.h"
#include "ui/UIEventListener.h"
#include "ui/UIPassEventHandler.h"
#include "ui/UIPointerGestures.h"
#include "ui/UIPointerHandler.h"

namespace dh {
namespace {

using nlohmann::json;
using namespace engine::fields;

bool ReadUIType(const json& j, UIType& type, std::string& error) {
    if (!j.is_object()) {
        error = "baseType must be an object";
        return false;
    }
    return ReadBool(j, "isClearReverseChange", type.isClearReverseChange, error) &&
           ReadEnum(j, "UI_FormType", std::array{"Normal", "PopUp"}, type.UI_FormType, error) &&
           ReadEnum(j, "UI_ShowType", std::array{"Normal", "Reverse", "HideOther"},
                    type.UI_ShowType, error) &&
           ReadEnum(j, "UI_PenetrateType",
                    std::array{"Transparency", "HalfTransparency", "UnTransparencey", "Penetrate"},
                    type.UI_PenetrateType, error) &&
           ReadEnum(j, "UI_SortingOrderType", std::array{"FixedType", "OpenOrder"},
                    type.UI_SortingOrderType, error);
}

bool ReadGlobalNode(engine::Component& component, const json& fields,
                    const engine::ReferenceResolver&, std::string& error) {
    if (!fields.contains("_aliasPath")) return true;
    if (!fields["_aliasPath"].is_string()) {
        error = "_aliasPath must be a string";
        return false;
    }
    static_cast<GlobalNode&>(component).SetAliasPath(fields["_aliasPath"].get<std::string>());
    return true;
}

}  // namespace

bool ReadUIBase(engine::Component& component, const json& fields, const engine::ReferenceResolver&,
                std::string& error) {
    auto& ui = static_cast<UIBase&>(component);
    UIType type = ui.baseType;
    bool clickClose = ui.isClickClose;
    if ((fields.contains("baseType") && !ReadUIType(fields["baseType"], type, error)) ||
        !ReadBool(fields, "isClickClose", clickClose, error))
        return false;
    ui.baseType = type;
    ui.isClickClose = clickClose;
    return true;
}

void RegisterUIComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<UIBase>("UIBase", ReadUIBase);
    registry.Register<ShowMessageResize>("ShowMessageResize", ReadUIBase);
    registry.Register<GlobalNode>("GlobalNode", ReadGlobalNode);
    // Components whose settings come from code or scripts: the template only places them.
    registry.Register<LuaListScrollerCellView>("LuaListScrollerCellView");
    registry.Register<RedPointItem>("RedPointItem");
    registry.Register<UIPointerHandler>("UIPointerHandler");
    registry.Register<UIPointerClick>("UIPointerClick");
    registry.Register<UIPointerDoubleClick>("UIPointerDoubleClick");
    registry.Register<UIPointerDownUp>("UIPointerDownUp");
    registry.Register<UIPointerDrag>("UIPointerDrag");
    registry.Register<UIPointerEnter>("UIPointerEnter");
    registry.Register<UIPointerLongPress>("UIPointerLongPress");
    registry.Register<UIEventListener>("UIEventListener");
    registry.Register<UIPassEventHandler>("UIPassEventHandler");
    registry.Register<MouseDownDHandler>("MouseDownDHandler");
    registry.Register<CommMouseEnterButton_Google>("CommMouseEnterButton_Google");
    registry.Register<EmptyRaycast>("EmptyRaycast");
    registry.Register<Inputs>("Inputs");
    registry.Register<InputsForRichText>("InputsForRichText");
    registry.Register<InputsRich>("InputsRich");
    registry.Register<DropdownHideLine>("DropdownHideLine");
}

}  // namespace dh
