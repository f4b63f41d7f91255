/*
 * Turns the text typed in a frame into edits of a UTF-8 string. While the field is focused,
 * OnUpdateSelected hands that text to Type, which edits a code-point copy and stores it through
 * SetText; SetText refreshes the label and then tells the listeners. Focus is kept apart from
 * selection: gaining it needs an interactable field, and losing it fires onEndEdit with the text
 * as it then stands.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Input.h"
#include "engine/ui/RichText.h"

namespace dh::engine {
namespace {

// The lead byte carries the top bits and each following byte six more: U+00E9 becomes 0xC0 | 3 =
// 0xC3, then 0x80 | 0x29 = 0xA9.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Parsing with rich text off keeps tags as plain characters, so this is only a UTF-8 decode.
std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    for (const StyledChar& c : ParseRichText(text, {}, false)) out += c.codepoint;
    return out;
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += EncodeUtf8(c);
    return out;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

}  // namespace

// Setting an equal text returns early, so listeners hear real changes only. The label is updated
// before they run.
void InputField::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    UpdateLabel();
    onValueChanged.Invoke(text_);
}

void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    UpdateLabel();
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    // Typed markup such as "<b>" has to show as written.
    if (text) text->SetSupportRichText(false);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    UpdateLabel();
}

// The mask has one '*' per code point, not per byte, so a two-byte character shows as one star.
void InputField::UpdateLabel() {
    if (Text* label = textComponent_.Get())
        label->SetText(contentType_ == ContentType::Password
                           ? std::string(CodePoints(text_).size(), '*')
                           : text_);
    if (Graphic* placeholder = placeholder_.Get()) placeholder->SetEnabled(text_.empty());
}

// Judges one character by what precedes it: a '-' passes only in first place and a '.' only once,
// so typing "1.2.3" as a decimal leaves "1.23".
bool InputField::Accepts(char32_t c, const std::u32string& before) const {
    if (c < 0x20) return false;  // control characters are edits, not text
    switch (contentType_) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == U'-' && before.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == U'-' && before.empty()) ||
                   (c == U'.' && before.find(U'.') == std::u32string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsLetter(c);
        case ContentType::Standard:
        case ContentType::Password:
            return true;
    }
    return true;
}

void InputField::Type(const std::string& typed) {
    std::u32string chars = CodePoints(text_);
    bool submitted = false;
    for (char32_t c : CodePoints(typed)) {
        if (c == U'\n' || c == U'\r') {
            submitted = true;
            // Whatever follows the line break in the same frame's text is dropped.
            break;
        }
        if (c == U'\b') {
            if (!chars.empty()) chars.pop_back();
            continue;
        }
        // Tested after the backspace branch, so a full field can still be shortened; a later
        // character may then fit again.
        if (characterLimit_ > 0 && static_cast<int32_t>(chars.size()) >= characterLimit_) continue;
        if (Accepts(c, chars)) chars += c;
    }
    // Stored before the edit ends, so onValueChanged comes before onEndEdit and the latter gets
    // the new text.
    SetText(Utf8(chars));
    if (submitted) DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again returns at the
    // check above.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSelect(PointerEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(PointerEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::OnUpdateSelected(PointerEventData&) {
    // A field that ended its edit with a line break can still be selected, hence the focus check.
    if (focused_ && !Input::InputString().empty()) Type(Input::InputString());
}

void InputField::OnDisable() {
    // Ends a running edit first, so its onEndEdit still fires when the field is disabled.
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace dh::engine
