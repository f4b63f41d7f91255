#pragma once
// A UI text label (UTF-8). Laid out inside its rectangle with the font's metrics: font size in
// pixels (the em size), alignment, line spacing (a factor of the font's line height), wrapping
// or overflowing horizontally, truncating or overflowing vertically. With rich text on, the
// tags of RichText.h change colour, size, bold and italic of the characters they enclose.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace dh::engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// One glyph of a laid-out text: its pen position on the baseline, in the rectangle's local space.
struct PlacedGlyph {
    StyledChar style;
    glm::vec2 pen{0};
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    glm::vec2 size{0};  // width of the widest line, height of all lines
    int lineCount = 0;
};

class Text : public Graphic {
  public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    // The default font unless set.
    std::shared_ptr<engine::Font> GetFont() const;
    void SetFont(std::shared_ptr<engine::Font> font) { font_ = std::move(font); }
    engine::FontStyle GetFontStyle() const { return fontStyle_; }
    void SetFontStyle(engine::FontStyle style) { fontStyle_ = style; }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
    HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { horizontalOverflow_ = mode; }
    VerticalWrapMode VerticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode mode) { verticalOverflow_ = mode; }
    bool SupportRichText() const { return richText_; }
    void SetSupportRichText(bool rich) { richText_ = rich; }

    // The glyphs as they fit the current rectangle (white space is not placed).
    TextLayout Layout() const;
    // Width and height the text needs without wrapping.
    glm::vec2 PreferredSize() const;

  private:
    TextLayout LayoutIn(float width, float height, bool wrap, bool truncate) const;

    std::string text_;
    int fontSize_ = 14;
    std::shared_ptr<engine::Font> font_;
    engine::FontStyle fontStyle_ = engine::FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool richText_ = true;
};

}  // namespace dh::engine
