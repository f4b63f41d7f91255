/*
 * Turns a UTF-8 string into a list of code points that each carry their full style. ParseRichText
 * walks the bytes once with a stack of styles: an opening tag pushes a changed copy of the top, a
 * closing tag pops, and each character takes the style on top. The helpers report failure without
 * touching the stack, which lets the parser fall back to printing the '<' as text.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <string>

namespace dh::engine {
namespace {

// Moves `i` past what it reads, at least one byte, which keeps the caller's loop advancing. On a
// bad continuation byte it stops in front of that byte, so the next call decodes it afresh.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // more bytes. For C3 A9 that gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto d = static_cast<unsigned char>(s[i]);
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (d & 0x3F);
        ++i;
    }
    return cp;
}

bool ParseHexColor(std::string_view hex, glm::vec4& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // Parsing must consume the whole string, or digits followed by other characters would pass.
    if (ec != std::errc() || end != hex.data() + hex.size()) return false;
    // Six digits get an opaque alpha, so both forms unpack alike: FF8000 becomes FF8000FF, giving
    // 1, 0.502, 0, 1.
    if (hex.size() == 6) value = (value << 8) | 0xFF;
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<float>((value >> (24 - 8 * k)) & 0xFF) / 255.0f;
    return true;
}

// Accepts the value with or without double quotes. Names must match exactly, in lower case; on
// failure `out` keeps its value.
bool ParseColor(std::string_view value, glm::vec4& out) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value[0] == '#') return ParseHexColor(value.substr(1), out);
    static constexpr std::pair<std::string_view, glm::vec4> kNames[] = {
        {"black", {0, 0, 0, 1}},     {"white", {1, 1, 1, 1}},   {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},  {"blue", {0, 0, 1, 1}},    {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},      {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}}};
    for (const auto& [name, color] : kNames)
        if (name == value) {
            out = color;
            return true;
        }
    return false;
}

// Applies the tag at s[i] ('<' there); false when it is not a tag this markup knows.
bool ApplyTag(std::string_view tag, std::vector<StyledChar>& stack) {
    StyledChar top = stack.back();
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) {
        const std::string_view name = tag.substr(1);
        if (name != "color" && name != "size" && name != "b" && name != "i") return false;
        // The base style at the bottom stays, so a surplus closing tag is swallowed and
        // stack.back() remains valid.
        if (stack.size() > 1) stack.pop_back();
        return true;
    }
    if (tag == "b") {
        top.bold = true;
    } else if (tag == "i") {
        top.italic = true;
    } else if (tag.starts_with("color=")) {
        if (!ParseColor(tag.substr(6), top.color)) return false;
    } else if (tag.starts_with("size=")) {
        const std::string_view v = tag.substr(5);
        float size = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
        if (ec != std::errc() || end != v.data() + v.size() || size <= 0) return false;
        top.size = size;
    } else {
        return false;
    }
    // Reached only by a tag that parsed in full; the copy keeps the outer style's other settings,
    // which is how tags nest.
    stack.push_back(top);
    return true;
}

}  // namespace

std::vector<StyledChar> ParseRichText(std::string_view text, const StyledChar& base,
                                      bool richText) {
    std::vector<StyledChar> out;
    std::vector<StyledChar> stack{base};
    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos &&
                ApplyTag(text.substr(i + 1, close - i - 1), stack)) {
                i = close + 1;
                continue;
            }
        }
        // After a rejected tag only its '<' is emitted here, and scanning resumes right behind it:
        // in "<x<b>" the "<b>" still applies.
        StyledChar c = stack.back();
        c.codepoint = DecodeUtf8(text, i);
        out.push_back(c);
    }
    return out;
}

}  // namespace dh::engine
