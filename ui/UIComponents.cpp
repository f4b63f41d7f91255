/*
 * Reads the JSON fields of UI template components into their C++ objects and registers each
 * component name with its type and, where it has one, its reader. A reader casts the component to
 * its own type and stops at the first failing read, which returns false with a message in error.
 * Paths in the fields go through the resolver to objects of the template. Some readers write
 * straight into the component, so a failed read can leave it partly filled; others collect into
 * locals and store at the end.
 */
#include "ui/UIComponents.h"

#include <array>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"
#include "engine/ui/Text.h"
#include "ui/AdjustFullScreenCommon.h"
#include "ui/AdjustScreenScale.h"
#include "ui/AutoAdjustText.h"
#include "ui/CircleImage.h"
#include "ui/CustomContentSizeFitter.h"
#include "ui/DelayDestory.h"
#include "ui/EmptyRaycast.h"
#include "ui/GlobalNode.h"
#include "ui/Image2.h"
#include "ui/LanguageAdjustText.h"
#include "ui/LuaListScroller.h"
#include "ui/MouseDownDHandler.h"
#include "ui/MultiColor.h"
#include "ui/MultiImage.h"
#include "ui/RedPointItem.h"
#include "ui/SafeArea.h"
#include "ui/ShowMessageResize.h"
#include "ui/SlicedFilledImage.h"
#include "ui/UIBase.h"
#include "ui/UIComponentRef.h"
#include "ui/UIEventListener.h"
#include "ui/UIPassEventHandler.h"
#include "ui/UIPointerGestures.h"
#include "ui/UIPointerHandler.h"
#include "ui/UITextMeshAdapt.h"

namespace dh {
namespace {

using nlohmann::json;
using namespace engine::fields;

// Writes into type as it goes, so on failure the fields before the bad one are already changed;
// ReadUIBase therefore passes a copy. ReadEnum is handed names without values, so a name's place
// in its list is its only link to the enum and the order must be kept.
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

// The kind of value is checked first because get<std::string>() throws on JSON that is not a
// string. Without the key SetAliasPath is not called at all.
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

// The three overloads differ in the size of the array, so ReadVec gets the matching vector type
// from its N.
glm::vec2 Vec(const std::array<float, 2>& a) {
    return {a[0], a[1]};
}
glm::vec3 Vec(const std::array<float, 3>& a) {
    return {a[0], a[1], a[2]};
}
glm::vec4 Vec(const std::array<float, 4>& a) {
    return {a[0], a[1], a[2], a[3]};
}

// N is the number of components and must match V. The array starts from the current value of out,
// so whatever ReadFloats leaves alone is written back unchanged.
template <size_t N, class V>
bool ReadVec(const json& fields, const char* key, V& out, std::string& error) {
    std::array<float, N> a{};
    for (size_t i = 0; i < N; ++i) a[i] = out[static_cast<typename V::length_type>(i)];
    if (!ReadFloats(fields, key, a, error)) return false;
    out = Vec(a);
    return true;
}

// A path naming an object of the template ("" names the root).
bool ReadObject(const json& fields, const char* key, const engine::ReferenceResolver& resolve,
                engine::Ref<engine::GameObject>& out, std::string& error) {
    if (!fields.contains(key)) return true;
    engine::GameObject* go =
        fields[key].is_string()
            ? dynamic_cast<engine::GameObject*>(resolve(fields[key].get<std::string>()))
            : nullptr;
    // One null check covers three cases: a value that is not a string, a path that resolves to
    // nothing, and a path to something other than a GameObject. out is left as it was in each of
    // them.
    if (!go) {
        error = std::string(key) + " must name an object of the template";
        return false;
    }
    out = go;
    return true;
}

// A key that is present replaces the old list, even with an empty array; an absent key keeps it.
// On an unknown path, out already holds the objects before it: for the paths a, b, c with b
// unknown, the call fails and only a is in the list.
bool ReadObjects(const json& fields, const char* key, const engine::ReferenceResolver& resolve,
                 std::vector<engine::Ref<engine::GameObject>>& out, std::string& error) {
    std::vector<std::string> paths;
    if (!fields.contains(key)) return true;
    if (!ReadStrings(fields, key, paths, error)) return false;
    out.clear();
    for (const std::string& path : paths) {
        auto* go = dynamic_cast<engine::GameObject*>(resolve(path));
        if (!go) {
            error = std::string(key) + ": \"" + path + "\" is not an object of the template";
            return false;
        }
        out.emplace_back(go);
    }
    return true;
}

// A path naming an object of the template that carries a T.
template <class T>
bool ReadComponent(const json& fields, const char* key, const engine::ReferenceResolver& resolve,
                   engine::Ref<T>& out, std::string& error) {
    // A local reference, so that out changes only once the component is found. After a successful
    // ReadObject it is empty only if the key is absent, and out then keeps its value.
    engine::Ref<engine::GameObject> go;
    if (!ReadObject(fields, key, resolve, go, error)) return false;
    if (!go) return true;
    // The component must already be on the named object at this point, or the read fails.
    T* c = go->GetComponent<T>();
    if (!c) {
        error = std::string(key) + " must name an object of the template carrying " +
                engine::ShortTypeName(typeid(T));
        return false;
    }
    out = c;
    return true;
}

// The fields of the image a subclass extends (colour, fill, ...), read by the image's reader.
bool ReadImageFields(engine::Component& c, const json& fields,
                     const engine::ReferenceResolver& resolve, std::string& error) {
    // Looked up at each read, not at registration, so Image may be registered later than the
    // classes that extend it. With no such entry, or one without a reader, the image fields are
    // skipped and the call still succeeds. The component passed in has to be an image, because
    // that reader treats it as one.
    const auto* image = engine::ComponentRegistry::Instance().Find("Image");
    return !image || !image->readFields || image->readFields(c, fields, resolve, error);
}

constexpr std::array kScreenTypes{"NormalScreen", "FullScreen", "WideScreen", "PCScreen"};

// Works with three nested readers: entry takes a whole element of AdjustComs, part takes the two
// switches that its three sub-objects have in common, and streth takes one element of
// strethInfoList.
bool ReadAdjustComs(const json& fields, const engine::ReferenceResolver& resolve,
                    std::vector<AdjustCommponent>& out, std::string& error) {
    auto streth = [](const json& j, AdjustStreth& s, std::string& e) {
        return ReadBool(j, "isRelative", s.isRelative, e) &&
               ReadEnum(j, "axisType", std::array{"X", "Y", "Z", "A"}, s.axisType, e) &&
               ReadVec<2>(j, "anchorPivot", s.anchorPivot, e) &&
               ReadNumber(j, "strethLength", s.strethLength, e) && ReadVec<2>(j, "size", s.size, e);
    };
    auto part = [](const json& j, const char* key, bool& enable, bool& isUseDefault,
                   std::string& e) {
        // Refuses a sub-object of the wrong kind here, so that entry can read from it further down
        // without checking again. An absent one is accepted and leaves both switches as they are.
        if (j.contains(key) && !j[key].is_object()) {
            e = std::string(key) + " must be an object";
            return false;
        }
        return !j.contains(key) || (ReadBool(j[key], "enable", enable, e) &&
                                    ReadBool(j[key], "isUseDefault", isUseDefault, e));
    };
    auto entry = [&](const json& j, AdjustCommponent& c, std::string& e) {
        const std::array nodes{"NodeBg",      "NodeContentBg", "NodeTop",
                               "NodeContent", "NodeBottom",    "NodeBottomBg"};
        if (!ReadEnum(j, "NodeType", nodes, c.NodeType, e) ||
            !ReadEnum(j, "screenType", kScreenTypes, c.screenType, e))
            return false;
        // An absent key leaves Targets untouched, while an empty array turns it into a list with
        // nothing in it, so the two cases can still be told apart afterwards.
        if (j.contains("Targets")) {
            c.Targets.emplace();
            if (!ReadObjects(j, "Targets", resolve, *c.Targets, e)) return false;
        }
        if (!part(j, "SizeCom", c.SizeCom.enable, c.SizeCom.isUseDefault, e) ||
            !part(j, "postionCom", c.postionCom.enable, c.postionCom.isUseDefault, e) ||
            !part(j, "scaleCom", c.scaleCom.enable, c.scaleCom.isUseDefault, e))
            return false;
        // Takes the place of an absent sub-object, because operator[] on a const json must not be
        // used with a missing key. Being a static const object, it lets the three references below
        // bind without copying anything.
        static const json kNone = json::object();
        const json& size = j.contains("SizeCom") ? j["SizeCom"] : kNone;
        const json& position = j.contains("postionCom") ? j["postionCom"] : kNone;
        const json& scale = j.contains("scaleCom") ? j["scaleCom"] : kNone;
        // The switches were read by part above; these are the fields that each sub-object has for
        // itself.
        return ReadList(size, "strethInfoList", c.SizeCom.strethInfoList, e, streth) &&
               ReadBool(position, "isRelative", c.postionCom.isRelative, e) &&
               ReadVec<2>(position, "customPostion", c.postionCom.customPostion, e) &&
               ReadVec<3>(scale, "customScale", c.scaleCom.customScale, e);
    };
    return ReadList(fields, "AdjustComs", out, error, entry);
}

// Each offset takes three numbers. The resolver is needed only for the Targets inside AdjustComs,
// whose entries ReadAdjustComs reads last, after the plain settings.
bool ReadAdjustFullScreenCommon(engine::Component& component, const json& fields,
                                const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<AdjustFullScreenCommon&>(component);
    return ReadEnum(fields, "AdjustUIType",
                    std::array{"FullScreen", "HalfFullScreen", "MiddleFullScreen"}, c.AdjustUIType,
                    error) &&
           ReadVec<3>(fields, "DefaultPositionOffset_FullScreen",
                      c.DefaultPositionOffset_FullScreen, error) &&
           ReadVec<3>(fields, "DefaultPosOffsetBottom_FullScreen",
                      c.DefaultPosOffsetBottom_FullScreen, error) &&
           ReadAdjustComs(fields, resolve, c.AdjustComs, error);
}

bool ReadAdjustScreenScale(engine::Component& component, const json& fields,
                           const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<AdjustScreenScale&>(component);
    if (fields.contains("axis")) {
        const json& axis = fields["axis"];
        // All elements are checked before the old list is cleared, so [true, 1] is refused with
        // axis intact, as a number is not a boolean. An empty array is accepted and empties axis;
        // the length is not checked here.
        bool ok = axis.is_array();
        for (size_t i = 0; ok && i < axis.size(); ++i) ok = axis[i].is_boolean();
        if (!ok) {
            error = "axis must be an array of true or false";
            return false;
        }
        c.axis.clear();
        for (const json& flag : axis) c.axis.push_back(flag.get<bool>());
    }
    // These go straight into the component, so if filterOut names an unknown object, the new axis,
    // min and max stay in place although the read fails.
    return ReadNumber(fields, "min", c.min, error) && ReadNumber(fields, "max", c.max, error) &&
           ReadObjects(fields, "filterOut", resolve, c.filterOut, error);
}

// SafeArea uses targetList and ignoreBottomSafeArea only while it applies an area, and it applies
// one only when the area differs from the last. Values read after that have no effect until the
// area changes.
bool ReadSafeArea(engine::Component& component, const json& fields,
                  const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<SafeArea&>(component);
    return ReadObjects(fields, "targetList", resolve, c.targetList, error) &&
           ReadBool(fields, "ignoreBottomSafeArea", c.ignoreBottomSafeArea, error) &&
           ReadBool(fields, "debugUseIphoneSimulator", c.debugUseIphoneSimulator, error) &&
           ReadNumber(fields, "debugTopOffset", c.debugTopOffset, error);
}

// The sizes take two numbers and padding four. The limits are not compared with each other here,
// so a MinSize above MaxSize is stored as given.
bool ReadUITextMeshAdapt(engine::Component& component, const json& fields,
                         const engine::ReferenceResolver&, std::string& error) {
    auto& c = static_cast<UITextMeshAdapt&>(component);
    return ReadVec<2>(fields, "MinSize", c.MinSize, error) &&
           ReadVec<2>(fields, "MaxSize", c.MaxSize, error) &&
           ReadInt(fields, "MaxLineCount", c.MaxLineCount, error) &&
           ReadInt(fields, "MinFontSize", c.MinFontSize, error) &&
           ReadVec<4>(fields, "padding", c.padding, error);
}

// The four limits are read independently: a minWidth of 200 with a maxWidth of 100 gives no error
// here.
bool ReadCustomContentSizeFitter(engine::Component& component, const json& fields,
                                 const engine::ReferenceResolver&, std::string& error) {
    auto& c = static_cast<CustomContentSizeFitter&>(component);
    return ReadNumber(fields, "minWidth", c.minWidth, error) &&
           ReadNumber(fields, "maxWidth", c.maxWidth, error) &&
           ReadNumber(fields, "minHeight", c.minHeight, error) &&
           ReadNumber(fields, "maxHeight", c.maxHeight, error);
}

// imageIndex is not held against the number of images, so an index out of range passes the read.
// target may be left out, but a path that is given must lead to an object carrying the component.
bool ReadMultiImage(engine::Component& component, const json& fields,
                    const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<MultiImage&>(component);
    return ReadInt(fields, "imageIndex", c.imageIndex, error) &&
           ReadBool(fields, "setNativeSize", c.setNativeSize, error) &&
           ReadComponent(fields, "target", resolve, c.target, error);
}

// The key is NativeSize here but setNativeSize in ReadMultiImage, so a template that changes from
// one component to the other has to rename the field as well.
bool ReadUIMultiImage(engine::Component& component, const json& fields,
                      const engine::ReferenceResolver&, std::string& error) {
    auto& c = static_cast<UIMultiImage&>(component);
    return ReadInt(fields, "imageIndex", c.imageIndex, error) &&
           ReadBool(fields, "NativeSize", c.NativeSize, error);
}

bool ReadMultiColor(engine::Component& component, const json& fields,
                    const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<MultiColor&>(component);
    auto color = [](const json& j, glm::vec4& out, std::string& e) {
        // ReadVec finds its value by key, and an array element has none, so the element is wrapped
        // in an object with the single key "c".
        return ReadVec<4>(json{{"c", j}}, "c", out, e);
    };
    if (fields.contains("colors")) {
        const json& list = fields["colors"];
        if (!list.is_array()) {
            error = "colors must be an array of colours";
            return false;
        }
        // Collected apart and moved in after the last element, so one bad colour leaves the old
        // list whole.
        std::vector<glm::vec4> colors;
        for (const json& j : list) {
            glm::vec4 v(1);
            if (!color(j, v, error)) {
                // Replaces the message set inside ReadVec, which knows the element only by the
                // helper key "c".
                error = "colors must be an array of colours (four numbers each)";
                return false;
            }
            colors.push_back(v);
        }
        c.colors = std::move(colors);
    }
    // image and text are both optional and independent, so a template may give either, both or
    // neither. The new colours are already stored by now and stay if one of these reads fails.
    return ReadInt(fields, "colorIndex", c.colorIndex, error) &&
           ReadComponent(fields, "image", resolve, c.image, error) &&
           ReadComponent(fields, "text", resolve, c.text, error);
}

bool ReadImage2(engine::Component& component, const json& fields,
                const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<Image2&>(component);
    // The locals start from the current flips, and the setters run only after all reads have
    // passed, so a bad flipVer leaves both flips alone. The image fields are read first and go
    // straight into the component, so they may already have changed by then.
    bool hor = c.FlipHorizontal(), ver = c.FlipVertical();
    if (!ReadImageFields(c, fields, resolve, error) || !ReadBool(fields, "flipHor", hor, error) ||
        !ReadBool(fields, "flipVer", ver, error))
        return false;
    c.SetFlipHorizontal(hor);
    c.SetFlipVertical(ver);
    return true;
}

// The numbers are stored without limits because the drawing code applies its own: a fill amount of
// 1.5 counts as 1 in FilledBox, and a multiplier of 0 is raised to 1e-4 in OnPopulateMesh. The
// direction names follow the values of FillDirection, from Right at 0 to Down at 3.
bool ReadSlicedFilledImage(engine::Component& component, const json& fields,
                           const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<SlicedFilledImage&>(component);
    return ReadImageFields(c, fields, resolve, error) &&
           ReadEnum(fields, "m_FillDirection", std::array{"Right", "Left", "Up", "Down"},
                    c.m_FillDirection, error) &&
           ReadNumber(fields, "m_FillAmount", c.m_FillAmount, error) &&
           ReadBool(fields, "m_FillCenter", c.m_FillCenter, error) &&
           ReadNumber(fields, "m_PixelsPerUnitMultiplier", c.m_PixelsPerUnitMultiplier, error) &&
           ReadNumber(fields, "alphaHitTestMinimumThreshold", c.alphaHitTestMinimumThreshold,
                      error);
}

// The keys have to match the spelling used here, "segements" included; renaming one would cut off
// templates that use it. Values such as fillPercent and segements are not checked for range at
// this point.
bool ReadCircleImage(engine::Component& component, const json& fields,
                     const engine::ReferenceResolver&, std::string& error) {
    auto& c = static_cast<CircleImage&>(component);
    return ReadNumber(fields, "fillPercent", c.fillPercent, error) &&
           ReadBool(fields, "fill", c.fill, error) &&
           ReadNumber(fields, "thickness", c.thickness, error) &&
           ReadInt(fields, "segements", c.segements, error) &&
           ReadEnum(fields, "uvType", std::array{"Outer", "Inner"}, c.uvType, error);
}

bool ReadDelayDestory(engine::Component& component, const json& fields,
                      const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<DelayDestory&>(component);
    // The delay is stored through its setter after all reads have passed, while the other two are
    // written directly. A bad orderId therefore leaves a new meshRenderer in place but the old
    // delay.
    float delay = c.DelayTime();
    if (!ReadNumber(fields, "delayTime", delay, error) ||
        !ReadComponent(fields, "meshRenderer", resolve, c.meshRenderer, error) ||
        !ReadInt(fields, "orderId", c.orderId, error))
        return false;
    c.SetDelayTime(delay);
    return true;
}

bool ReadLanguageAdjustText(engine::Component& component, const json& fields,
                            const engine::ReferenceResolver&, std::string& error) {
    auto& c = static_cast<LanguageAdjustText&>(component);
    // Reads one element of languagesSet. The anchor names run row by row from upper to lower, and
    // from left to right within a row; as ReadEnum gets no values, that order has to be kept.
    auto set = [](const json& j, TextSet& t, std::string& e) {
        const std::array anchors{"UpperLeft",  "UpperCenter",  "UpperRight",
                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
        return ReadString(j, "language", t.language, e) &&
               ReadVec<3>(j, "localPosition", t.localPosition, e) &&
               ReadEnum(j, "alignment", anchors, t.alignment, e) &&
               ReadInt(j, "fontSize", t.fontSize, e) && ReadBool(j, "isBestFit", t.isBestFit, e);
    };
    return ReadList(fields, "languagesSet", c.languagesSet, error, set);
}

bool ReadUIComponentRef(engine::Component& component, const json& fields,
                        const engine::ReferenceResolver& resolve, std::string& error) {
    auto& c = static_cast<UIComponentRef&>(component);
    // An element reader has no parameter for the resolver, so the lambda captures it. Capturing by
    // reference is enough because the lambda is used only during this call. An entry without
    // gameObject is accepted.
    auto item = [&resolve](const json& j, ItemInfo& i, std::string& e) {
        return ReadObject(j, "gameObject", resolve, i.gameObject, e) &&
               ReadString(j, "fieldName", i.fieldName, e) &&
               ReadString(j, "typeName", i.typeName, e) && ReadString(j, "param", i.param, e);
    };
    // The layer names stand in the order of UILayers_TYPE, from SceneLayer at 0 to TopLayer at 5,
    // so a new layer has to go into the same place in both. The plain fields come before root and
    // itemInfoList, so they are already stored when a path turns out to be wrong.
    return ReadString(fields, "newUIStr", c.newUIStr, error) &&
           ReadString(fields, "newFileStr", c.newFileStr, error) &&
           ReadString(fields, "newWarpItemStr", c.newWarpItemStr, error) &&
           ReadBool(fields, "isCrtl", c.isCrtl, error) &&
           ReadBool(fields, "isModel", c.isModel, error) &&
           ReadBool(fields, "isView", c.isView, error) &&
           ReadBool(fields, "isItem", c.isItem, error) && ReadBool(fields, "isPC", c.isPC, error) &&
           ReadString(fields, "baseClass", c.baseClass, error) &&
           ReadEnum(fields, "mLayerType",
                    std::array{"SceneLayer", "BackgroudLayer", "NormalLayer", "InfoLayer",
                               "TipLayer", "TopLayer"},
                    c.mLayerType, error) &&
           ReadObject(fields, "root", resolve, c.root, error) &&
           ReadList(fields, "itemInfoList", c.itemInfoList, error, item);
}

}  // namespace

bool ReadUIBase(engine::Component& component, const json& fields, const engine::ReferenceResolver&,
                std::string& error) {
    auto& ui = static_cast<UIBase&>(component);
    // Works on copies, so a failure in either setting leaves the panel as it was. The copies start
    // from the current values, so a template that gives only isClickClose keeps its whole
    // baseType.
    UIType type = ui.baseType;
    bool clickClose = ui.isClickClose;
    if ((fields.contains("baseType") && !ReadUIType(fields["baseType"], type, error)) ||
        !ReadBool(fields, "isClickClose", clickClose, error))
        return false;
    ui.baseType = type;
    ui.isClickClose = clickClose;
    return true;
}

// Pairs each component name with a C++ type. The readers use static_cast, which checks nothing at
// run time, so a reader may be registered only for its own type or one derived from it; with
// another type it would write through a wrong pointer.
void RegisterUIComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<UIBase>("UIBase", ReadUIBase);
    // Shares the reader of its base class, which fills baseType and isClickClose; the parts of the
    // box are found by path in InitBind instead of being named in fields.
    registry.Register<ShowMessageResize>("ShowMessageResize", ReadUIBase);
    registry.Register<GlobalNode>("GlobalNode", ReadGlobalNode);
    registry.Register<AdjustFullScreenCommon>("AdjustFullScreenCommon", ReadAdjustFullScreenCommon);
    registry.Register<AdjustScreenScale>("AdjustScreenScale", ReadAdjustScreenScale);
    registry.Register<SafeArea>("SafeArea", ReadSafeArea);
    registry.Register<UITextMeshAdapt>("UITextMeshAdapt", ReadUITextMeshAdapt);
    registry.Register<CustomContentSizeFitter>("CustomContentSizeFitter",
                                               ReadCustomContentSizeFitter);
    registry.Register<MultiImage>("MultiImage", ReadMultiImage);
    registry.Register<UIMultiImage>("UIMultiImage", ReadUIMultiImage);
    registry.Register<MultiColor>("MultiColor", ReadMultiColor);
    registry.Register<Image2>("Image2", ReadImage2);
    registry.Register<SlicedFilledImage>("SlicedFilledImage", ReadSlicedFilledImage);
    registry.Register<CircleImage>("CircleImage", ReadCircleImage);
    registry.Register<DelayDestory>("DelayDestory", ReadDelayDestory);
    registry.Register<LanguageAdjustText>("LanguageAdjustText", ReadLanguageAdjustText);
    registry.Register<UIComponentRef>("UIComponentRef", ReadUIComponentRef);
    registry.Register<AutoAdjustText>("AutoAdjustText");
    registry.Register<LuaListScroller>("LuaListScroller");
    // Components whose settings come from code or scripts: the template only places them.
    registry.Register<LuaListScrollerCellView>("LuaListScrollerCellView");
    // Has no path until UpdatePath is called, and until then it compares incoming changes with an
    // empty one.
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
