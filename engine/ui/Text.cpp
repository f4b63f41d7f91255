/*
 * Turns a label's text into positioned glyphs. LayoutIn parses the text into styled characters,
 * breaks them into lines held as index ranges, drops lines that do not fit, then places glyphs
 * from the top line down. Layout runs it on the current rectangle, while PreferredSize runs it
 * unbounded and keeps only the size. The label stores no result, so each call lays the text out
 * again.
 */
#include "engine/ui/Text.h"

#include <algorithm>

namespace dh::engine {
namespace {

struct Line {
    size_t begin = 0, end = 0;  // characters [begin, end), trailing spaces excluded
    float width = 0;
    float height = 0;  // the line height of its largest character
    float ascent = 0;
};

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

float CharAdvance(const Font& font, const std::vector<StyledChar>& chars, size_t i) {
    const StyledChar& c = chars[i];
    float advance = font.Advance(c.codepoint, c.size, c.bold);
    // Kerning applies only between neighbours of the same size, because the pair is looked up at
    // one size.
    if (i + 1 < chars.size() && chars[i + 1].size == c.size)
        advance += font.Kerning(c.codepoint, chars[i + 1].codepoint, c.size);
    return advance;
}

// Breaks at new lines, and (when wrapping) before a word that would cross `width`; a word
// longer than a line breaks inside.
std::vector<Line> BreakLines(const Font& font, const std::vector<StyledChar>& chars, float width,
                             bool wrap, float baseSize, float spacing) {
    std::vector<Line> lines;
    Line line;
    size_t lastBreak = 0;  // index after the last space in this line, 0 when none
    float widthAtBreak = 0;
    auto finish = [&](size_t end, float w) {
        line.end = end;
        line.width = w;
        lines.push_back(line);
        line = Line{};
        lastBreak = 0;
    };
    float pen = 0;
    line.begin = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t cp = chars[i].codepoint;
        if (cp == U'\n') {
            finish(i, pen);
            line.begin = i + 1;
            pen = 0;
            continue;
        }
        const float advance = CharAdvance(font, chars, i);
        // The test i > line.begin gives a wrapped line at least one character, so even a zero
        // width makes progress. A space may hang past the width without wrapping. With 10 pixels
        // per character and a width of 50, "abc defg" breaks on reaching 'e': lastBreak is 4, so
        // the next line begins at 'd'.
        if (wrap && !IsSpace(cp) && pen + advance > width && i > line.begin) {
            size_t next = i;
            float used = pen;
            if (lastBreak > line.begin) {
                next = lastBreak;
                used = widthAtBreak;
            }
            finish(next, used);
            line.begin = next;
            pen = 0;
            // The pen is rebuilt from the characters carried over to the new line; in that example
            // it restarts at 10, the advance of 'd'.
            for (size_t k = next; k < i; ++k) pen += CharAdvance(font, chars, k);
        }
        pen += advance;
        if (IsSpace(cp)) {
            lastBreak = i + 1;
            widthAtBreak = pen - advance;
        }
    }
    // Runs for empty text too, so there is always at least one line, and a text ending in a new
    // line gets an empty last one.
    finish(chars.size(), pen);
    for (Line& l : lines) {
        while (l.end > l.begin && IsSpace(chars[l.end - 1].codepoint)) {
            --l.end;
            l.width -= font.Advance(chars[l.end].codepoint, chars[l.end].size, chars[l.end].bold);
        }
        float size =
            l.end > l.begin ? 0 : baseSize;  // the largest character; an empty line the base size
        for (size_t k = l.begin; k < l.end; ++k) size = std::max(size, chars[k].size);
        // Spacing scales the height but not the ascent, so the extra room falls below a line's
        // text.
        l.height = font.LineHeight(size) * spacing;
        l.ascent = font.Ascent(size);
    }
    return lines;
}

}  // namespace

std::shared_ptr<Font> Text::GetFont() const {
    return font_ ? font_ : Font::Default();
}

TextLayout Text::Layout() const {
    const Rect r = GetRectTransform().GetRect();
    TextLayout layout = LayoutIn(r.width, r.height, horizontalOverflow_ == HorizontalWrapMode::Wrap,
                                 verticalOverflow_ == VerticalWrapMode::Truncate);
    for (auto& g : layout.glyphs) g.pen += r.Min();
    return layout;
}

glm::vec2 Text::PreferredSize() const {
    return LayoutIn(0, 0, false, false).size;
}

TextLayout Text::LayoutIn(float width, float height, bool wrap, bool truncate) const {
    TextLayout layout;
    const auto font = GetFont();
    if (!font) return layout;
    StyledChar base;
    base.color = Color();
    base.size = static_cast<float>(fontSize_);
    base.bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
    base.italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
    const auto chars = ParseRichText(text_, base, richText_);
    auto lines = BreakLines(*font, chars, width, wrap, base.size, lineSpacing_);
    if (truncate) {  // only whole lines that fit (the first one always shows)
        float used = 0;
        size_t keep = 0;
        for (; keep < lines.size(); ++keep) {
            // With lines of 16 in a height of 40, two are kept: 32 fits, 48 does not. The 0.01
            // absorbs rounding in the sum.
            if (keep > 0 && used + lines[keep].height > height + 0.01f) break;
            used += lines[keep].height;
        }
        lines.resize(keep);
    }
    for (const Line& l : lines) {
        layout.size.x = std::max(layout.size.x, l.width);
        layout.size.y += l.height;
    }
    layout.lineCount = static_cast<int>(lines.size());
    // Relies on TextAnchor listing three columns per row: MiddleCenter is 4, which gives column 1
    // and row 1.
    const int column = static_cast<int>(alignment_) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment_) / 3;     // 0 upper, 1 middle, 2 lower
    // With 40 of text in a height of 100, the first line's top is at 100, 70 or 40 for upper,
    // middle and lower.
    float top = height;  // local space from the rectangle's lower-left corner
    if (row == 1) top = (height + layout.size.y) / 2;
    if (row == 2) top = layout.size.y;
    for (const Line& l : lines) {
        float x = column == 0 ? 0 : column == 1 ? (width - l.width) / 2 : width - l.width;
        const float baseline = top - l.ascent;
        for (size_t k = l.begin; k < l.end; ++k) {
            if (!IsSpace(chars[k].codepoint)) layout.glyphs.push_back({chars[k], {x, baseline}});
            x += CharAdvance(*font, chars, k);
        }
        top -= l.height;
    }
    return layout;
}

}  // namespace dh::engine
