/*
 * Fits a label's width to its text by summing font advances. AdjustText needs the references Awake
 * stores and does nothing when the text or the rectangle is absent.
 */
#include "ui/AutoAdjustText.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

namespace dh {
namespace {

// Holds the parsed characters, so lengths and indexes count these and not the bytes of the raw
// string. Without a font each width is 0.
class Measure {
  public:
    explicit Measure(const engine::Text& text)
        : font_(text.GetFont()),
          size_(static_cast<float>(text.FontSize())),
          bold_(text.GetFontStyle() == engine::FontStyle::Bold ||
                text.GetFontStyle() == engine::FontStyle::BoldAndItalic) {
        for (const auto& c : engine::ParseRichText(text.GetText(), {}, false))
            chars_ += c.codepoint;
    }
    size_t Length() const { return chars_.size(); }
    // Sum of the advances of characters [from, to).
    float Width(size_t from, size_t to) const {
        float w = 0;
        for (size_t i = from; font_ && i < to && i < chars_.size(); ++i)
            w += font_->Advance(chars_[i], size_, bold_);
        return w;
    }

  private:
    std::shared_ptr<engine::Font> font_;
    float size_;
    bool bold_;
    std::u32string chars_;
};

}  // namespace

void AutoAdjustText::Awake() {
    _text = GetGameObject().GetComponent<engine::Text>();
    _rectTransform = dynamic_cast<engine::RectTransform*>(&GetTransform());
}

float AutoAdjustText::PreferredWidth(const engine::Text& text) {
    const Measure m(text);
    const size_t l = m.Length();
    // An odd length gives the first line the extra character: 11 splits into 6 and 5.
    float width = l <= 10 ? m.Width(0, l) + 1
                  : l % 2 ? std::max(m.Width(0, (l + 1) / 2), m.Width((l + 1) / 2, l))
                          : std::max(m.Width(0, l / 2), m.Width(l / 2 + 1, l));
    if (width > Max_Width_Limit && l <= 10) {
        // Ten characters of 30 each measure 301 with the extra 1, over the limit. Eight make 240,
        // which is not below it, so seven remain and the width is 210.
        size_t prefix = l;
        while (prefix > 0 && m.Width(0, prefix) >= Max_Width_Limit) --prefix;
        width = m.Width(0, prefix);
    }
    return width;
}

void AutoAdjustText::AdjustText() {
    engine::Text* text = _text.Get();
    if (!_rectTransform || !text) return;
    _rectTransform->SetSizeDelta({PreferredWidth(*text), _rectTransform->SizeDelta().y});
}

}  // namespace dh
