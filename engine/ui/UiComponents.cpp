/*
 * Fills UI components from the JSON fields of a template and registers each type under a name,
 * with a reader where it has fields to read. A reader copies the component's current values into
 * locals, lets the field helpers overwrite them, then hands them to the setters, so a field left
 * out keeps what the component had. A failed read returns false with the reason in `error`.
 * ReadGraphic and ReadSelectable serve types that share those bases, and ReadObjectRef turns a
 * name into an object through the resolver. Setter order matters where one value depends on
 * another, as in toggles and sliders.
 */
#include "engine/ui/UiComponents.h"

#include <array>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace dh::engine {
namespace {

using nlohmann::json;
using namespace fields;

// Reads the fields shared by images, raw images and texts. Both values are read before either is
// set, so a failure leaves the graphic as it was.
bool ReadGraphic(Graphic& g, const json& fields, std::string& error) {
    std::array<float, 4> c{g.Color().r, g.Color().g, g.Color().b, g.Color().a};
    bool raycast = g.RaycastTarget();
    if (!ReadFloats(fields, "color", c, error)) {
        error = "color must be four numbers";
        return false;
    }
    if (!ReadBool(fields, "raycastTarget", raycast, error)) return false;
    g.SetColor({c[0], c[1], c[2], c[3]});
    g.SetRaycastTarget(raycast);
    return true;
}

bool ReadCanvas(Component& component, const json& fields, const ReferenceResolver&,
                std::string& error) {
    // The cast is unchecked: it holds because RegisterUiComponents pairs this reader with Canvas
    // alone. The other readers depend on their registration in the same way.
    auto& canvas = static_cast<Canvas&>(component);
    int order = canvas.SortingOrder();
    bool overrideSorting = canvas.OverrideSorting();
    if (!ReadInt(fields, "sortingOrder", order, error) ||
        !ReadBool(fields, "overrideSorting", overrideSorting, error))
        return false;
    canvas.SetSortingOrder(order);
    canvas.SetOverrideSorting(overrideSorting);
    return true;
}

bool ReadCanvasScaler(Component& component, const json& fields, const ReferenceResolver&,
                      std::string& error) {
    auto& s = static_cast<CanvasScaler&>(component);
    auto mode = s.UiScaleMode();
    auto match = s.MatchMode();
    std::array<float, 2> reference{s.ReferenceResolution().x, s.ReferenceResolution().y};
    float weight = s.MatchWidthOrHeight(), factor = s.ScaleFactor();
    if (!ReadEnum(fields, "uiScaleMode", std::array{"ConstantPixelSize", "ScaleWithScreenSize"},
                  mode, error) ||
        !ReadEnum(fields, "screenMatchMode", std::array{"MatchWidthOrHeight", "Expand", "Shrink"},
                  match, error) ||
        !ReadFloats(fields, "referenceResolution", reference, error) ||
        !ReadNumber(fields, "matchWidthOrHeight", weight, error) ||
        !ReadNumber(fields, "scaleFactor", factor, error))
        return false;
    // Reached only when all five reads succeeded, so a bad field leaves the scaler's settings
    // unchanged.
    s.SetUiScaleMode(mode);
    s.SetMatchMode(match);
    s.SetReferenceResolution({reference[0], reference[1]});
    s.SetMatchWidthOrHeight(weight);
    s.SetScaleFactor(factor);
    return true;
}

bool ReadImage(Component& component, const json& fields, const ReferenceResolver&,
               std::string& error) {
    auto& image = static_cast<Image&>(component);
    float fill = image.FillAmount();
    auto type = image.ImageType();
    auto method = image.GetFillMethod();
    int origin = image.GetFillOrigin();
    bool clockwise = image.FillClockwise();
    // ReadGraphic comes last because it changes the image as soon as it succeeds; placed earlier,
    // a bad field after it would leave a new colour on an image whose read failed.
    if (!ReadNumber(fields, "fillAmount", fill, error) ||
        !ReadEnum(fields, "type", std::array{"Simple", "Sliced", "Filled"}, type, error) ||
        !ReadEnum(fields, "fillMethod", std::array{"Horizontal", "Vertical", "Radial360"}, method,
                  error) ||
        !ReadInt(fields, "fillOrigin", origin, error) ||
        !ReadBool(fields, "fillClockwise", clockwise, error) || !ReadGraphic(image, fields, error))
        return false;
    image.SetFillAmount(fill);
    image.SetType(type);
    image.SetFillMethod(method);
    image.SetFillOrigin(origin);
    image.SetFillClockwise(clockwise);
    return true;
}

bool ReadRawImage(Component& component, const json& fields, const ReferenceResolver&,
                  std::string& error) {
    auto& raw = static_cast<RawImage&>(component);
    const Rect uv = raw.UvRect();
    std::array<float, 4> r{uv.x, uv.y, uv.width, uv.height};
    if (!ReadFloats(fields, "uvRect", r, error) || !ReadGraphic(raw, fields, error)) return false;
    raw.SetUvRect({r[0], r[1], r[2], r[3]});
    return true;
}

// Serves both Text and RichTextLabel, so the cast needs the label type to derive from Text.
bool ReadText(Component& component, const json& fields, const ReferenceResolver&,
              std::string& error) {
    auto& text = static_cast<Text&>(component);
    // The key is tested first because a const json must not be indexed with a missing key. An
    // empty string passes the check and clears the label.
    if (fields.contains("text")) {
        if (!fields["text"].is_string()) {
            error = "text must be a string";
            return false;
        }
        text.SetText(fields["text"].get<std::string>());
    }
    int size = text.FontSize();
    float spacing = text.LineSpacing();
    bool rich = text.SupportRichText();
    auto alignment = text.Alignment();
    auto style = text.GetFontStyle();
    auto horizontal = text.HorizontalOverflow();
    auto vertical = text.VerticalOverflow();
    // The names follow the order of TextAnchor, whose numeric values LayoutIn splits into row and
    // column, so the two lists have to change together. "LowerRight" is entry 8: row 2, column 2.
    const std::array anchors{"UpperLeft",  "UpperCenter",  "UpperRight",
                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                             "LowerLeft",  "LowerCenter",  "LowerRight"};
    if (!ReadInt(fields, "fontSize", size, error) ||
        !ReadNumber(fields, "lineSpacing", spacing, error) ||
        !ReadBool(fields, "richText", rich, error) ||
        !ReadEnum(fields, "alignment", anchors, alignment, error) ||
        !ReadEnum(fields, "fontStyle", std::array{"Normal", "Bold", "Italic", "BoldAndItalic"},
                  style, error) ||
        !ReadEnum(fields, "horizontalOverflow", std::array{"Wrap", "Overflow"}, horizontal,
                  error) ||
        !ReadEnum(fields, "verticalOverflow", std::array{"Truncate", "Overflow"}, vertical,
                  error) ||
        !ReadGraphic(text, fields, error))
        return false;
    text.SetFontSize(size);
    text.SetLineSpacing(spacing);
    text.SetSupportRichText(rich);
    text.SetAlignment(alignment);
    text.SetFontStyle(style);
    text.SetHorizontalOverflow(horizontal);
    text.SetVerticalOverflow(vertical);
    return true;
}

// A field naming an object of the template that carries a T (for a rectangle: that object's
// rectangle transform); `out` stays null when the field is absent.
template <class T>
bool ReadObjectRef(const json& fields, const char* key, const ReferenceResolver& resolve, T*& out,
                   std::string& error) {
    // An absent key succeeds without touching `out`, so callers start from null and test the
    // pointer before calling a setter. A key holding a JSON null counts as present and ends in the
    // error below.
    if (!fields.contains(key)) return true;
    // A value that is not a string and a name that resolves to something other than a GameObject
    // both end as null and share one error.
    GameObject* go = fields[key].is_string()
                         ? dynamic_cast<GameObject*>(resolve(fields[key].get<std::string>()))
                         : nullptr;
    // A rectangle is reached through the object's transform rather than looked up as a component;
    // the cast gives null when that transform is not a RectTransform.
    if constexpr (std::is_same_v<T, RectTransform>) {
        out = go ? dynamic_cast<RectTransform*>(&go->GetTransform()) : nullptr;
    } else {
        out = go ? go->GetComponent<T>() : nullptr;
    }
    if (!out) {
        // The wording depends on T: `fillRect` asks for a "rect", `targetGraphic` for a "graphic",
        // and a toggle's `group` for the short type name.
        error = std::string(key) + " must name an object of the template with a " +
                (std::is_same_v<T, RectTransform> ? std::string("rect")
                 : std::is_base_of_v<Graphic, T>  ? std::string("graphic")
                                                  : ShortTypeName(typeid(T)));
        return false;
    }
    return true;
}

// Reads what buttons, toggles, sliders, dropdowns and input fields share. It sets its values as
// soon as both are read, before the caller looks at its own fields.
bool ReadSelectable(Selectable& s, const json& fields, const ReferenceResolver& resolve,
                    std::string& error) {
    bool interactable = s.Interactable();
    Graphic* target = nullptr;
    if (!ReadBool(fields, "interactable", interactable, error) ||
        !ReadObjectRef(fields, "targetGraphic", resolve, target, error))
        return false;
    s.SetInteractable(interactable);
    if (target) s.SetTargetGraphic(target);
    return true;
}

bool ReadButton(Component& component, const json& fields, const ReferenceResolver& resolve,
                std::string& error) {
    return ReadSelectable(static_cast<Button&>(component), fields, resolve, error);
}

bool ReadToggle(Component& component, const json& fields, const ReferenceResolver& resolve,
                std::string& error) {
    auto& toggle = static_cast<Toggle&>(component);
    bool on = toggle.IsOn();
    Graphic* graphic = nullptr;
    ToggleGroup* group = nullptr;
    if (!ReadSelectable(toggle, fields, resolve, error) || !ReadBool(fields, "isOn", on, error) ||
        !ReadObjectRef(fields, "graphic", resolve, graphic, error) ||
        !ReadObjectRef(fields, "group", resolve, group, error))
        return false;
    if (graphic) toggle.SetGraphic(graphic);
    // Setting the state without notifying keeps loading from reaching this toggle's listeners, and
    // bypasses the group's refusal to switch off its last toggle.
    toggle.SetIsOnWithoutNotify(on);
    // Joining comes after the state because SetGroup turns the other members off when this toggle
    // is on. A toggle starts on, so one with `isOn` false that joined first would switch off the
    // others. When two toggles of a group both say true, the one read later stays on and the
    // earlier one's listeners hear the change.
    if (group) toggle.SetGroup(group);
    return true;
}

bool ReadToggleGroup(Component& component, const json& fields, const ReferenceResolver&,
                     std::string& error) {
    auto& group = static_cast<ToggleGroup&>(component);
    bool allow = group.AllowSwitchOff();
    if (!ReadBool(fields, "allowSwitchOff", allow, error)) return false;
    // Setting the flag changes no toggle; it is consulted the next time one is asked to go off.
    group.SetAllowSwitchOff(allow);
    return true;
}

bool ReadSlider(Component& component, const json& fields, const ReferenceResolver& resolve,
                std::string& error) {
    auto& slider = static_cast<Slider&>(component);
    // The value is copied before SetRange runs, so without a `value` field the slider's earlier
    // value is applied again under the new range.
    float lo = slider.MinValue(), hi = slider.MaxValue(), value = slider.Value();
    bool whole = slider.WholeNumbers();
    auto direction = slider.GetDirection();
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    if (!ReadSelectable(slider, fields, resolve, error) ||
        !ReadNumber(fields, "minValue", lo, error) || !ReadNumber(fields, "maxValue", hi, error) ||
        !ReadNumber(fields, "value", value, error) ||
        !ReadBool(fields, "wholeNumbers", whole, error) ||
        !ReadEnum(fields, "direction",
                  std::array{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}, direction,
                  error) ||
        !ReadObjectRef(fields, "fillRect", resolve, fill, error) ||
        !ReadObjectRef(fields, "handleRect", resolve, handle, error))
        return false;
    // The range and rounding come before the value, because the value is held to them. With a
    // maximum of 10 and a value of 7, setting the value first would meet the default range of 0 to
    // 1.
    slider.SetRange(lo, hi);
    slider.SetWholeNumbers(whole);
    slider.SetDirection(direction);
    if (fill) slider.SetFillRect(fill);
    if (handle) slider.SetHandleRect(handle);
    slider.SetValueWithoutNotify(value);
    return true;
}

bool ReadScrollRect(Component& component, const json& fields, const ReferenceResolver& resolve,
                    std::string& error) {
    auto& scroll = static_cast<ScrollRect&>(component);
    bool horizontal = scroll.Horizontal(), vertical = scroll.Vertical();
    auto movement = scroll.GetMovementType();
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    if (!ReadBool(fields, "horizontal", horizontal, error) ||
        !ReadBool(fields, "vertical", vertical, error) ||
        !ReadEnum(fields, "movementType", std::array{"Unrestricted", "Clamped"}, movement, error) ||
        !ReadObjectRef(fields, "content", resolve, content, error) ||
        !ReadObjectRef(fields, "viewport", resolve, viewport, error))
        return false;
    scroll.SetHorizontal(horizontal);
    scroll.SetVertical(vertical);
    scroll.SetMovementType(movement);
    // Null here means the field was absent, so the scroll keeps the content and viewport it has.
    if (content) scroll.SetContent(content);
    if (viewport) scroll.SetViewport(viewport);
    return true;
}

bool ReadDropdown(Component& component, const json& fields, const ReferenceResolver& resolve,
                  std::string& error) {
    auto& dropdown = static_cast<Dropdown&>(component);
    std::vector<std::string> options;
    if (fields.contains("options")) {
        const json& list = fields["options"];
        // The whole list is checked before a text is taken from it. `ok` also guards the indexing,
        // so a value that is not an array never reaches list[i]. For ["a", 3, "b"] the loop stops
        // after the 3 and the read fails.
        bool ok = list.is_array();
        for (size_t i = 0; ok && i < list.size(); ++i) ok = list[i].is_string();
        if (!ok) {
            error = "options must be an array of texts";
            return false;
        }
        for (const auto& o : list) options.push_back(o.get<std::string>());
    }
    int value = dropdown.Value();
    Text* caption = nullptr;
    Image* captionImage = nullptr;
    if (!ReadSelectable(dropdown, fields, resolve, error) ||
        !ReadInt(fields, "value", value, error) ||
        !ReadObjectRef(fields, "captionText", resolve, caption, error) ||
        !ReadObjectRef(fields, "captionImage", resolve, captionImage, error))
        return false;
    if (caption) dropdown.SetCaptionText(caption);
    if (captionImage) dropdown.SetCaptionImage(captionImage);
    // The options go in before the value, so the value is set with the list in place.
    dropdown.AddOptions(options);
    dropdown.SetValueWithoutNotify(value);
    return true;
}

bool ReadInputField(Component& component, const json& fields, const ReferenceResolver& resolve,
                    std::string& error) {
    auto& field = static_cast<InputField&>(component);
    int limit = field.CharacterLimit();
    auto type = field.GetContentType();
    Text* text = nullptr;
    Graphic* placeholder = nullptr;
    // The type is checked before ReadSelectable, which already changes the component when it
    // succeeds.
    if (fields.contains("text") && !fields["text"].is_string()) {
        error = "text must be a string";
        return false;
    }
    if (!ReadSelectable(field, fields, resolve, error) ||
        !ReadInt(fields, "characterLimit", limit, error) ||
        !ReadEnum(
            fields, "contentType",
            std::array{"Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Password"},
            type, error) ||
        !ReadObjectRef(fields, "textComponent", resolve, text, error) ||
        !ReadObjectRef(fields, "placeholder", resolve, placeholder, error))
        return false;
    // The limit and content type are set before the text at the end, so the text arrives with the
    // template's rules already in place.
    field.SetCharacterLimit(limit);
    field.SetContentType(type);
    if (text) field.SetTextComponent(text);
    if (placeholder) field.SetPlaceholder(placeholder);
    // Presence is tested again because an absent text must leave the current one alone, while an
    // empty string is passed on.
    if (fields.contains("text")) field.SetText(fields["text"].get<std::string>());
    return true;
}

bool ReadEventSystem(Component& component, const json& fields, const ReferenceResolver&,
                     std::string& error) {
    auto& events = static_cast<EventSystem&>(component);
    int threshold = events.PixelDragThreshold();
    if (!ReadInt(fields, "pixelDragThreshold", threshold, error)) return false;
    events.SetPixelDragThreshold(threshold);
    return true;
}

}  // namespace

// Has to run before these names are looked up in the registry. Each reader casts to the type
// beside it, so a mismatched pair would still compile and then treat one component as another.
void RegisterUiComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Canvas>("Canvas", ReadCanvas);
    registry.Register<CanvasScaler>("CanvasScaler", ReadCanvasScaler);
    // Registered without a reader, like RectMask2D and EventTrigger, so no function here sets
    // fields on it.
    registry.Register<GraphicRaycaster>("GraphicRaycaster");
    registry.Register<RectMask2D>("RectMask2D");
    registry.Register<Image>("Image", ReadImage);
    registry.Register<RawImage>("RawImage", ReadRawImage);
    registry.Register<Text>("Text", ReadText);
    registry.Register<RichTextLabel>("RichTextLabel", ReadText);
    registry.Register<Button>("Button", ReadButton);
    registry.Register<Toggle>("Toggle", ReadToggle);
    registry.Register<ToggleGroup>("ToggleGroup", ReadToggleGroup);
    registry.Register<Slider>("Slider", ReadSlider);
    registry.Register<Dropdown>("Dropdown", ReadDropdown);
    registry.Register<InputField>("InputField", ReadInputField);
    registry.Register<ScrollRect>("ScrollRect", ReadScrollRect);
    registry.Register<EventSystem>("EventSystem", ReadEventSystem);
    registry.Register<EventTrigger>("EventTrigger");
}

}  // namespace dh::engine
