#include "gamecenter/JsonText.h"

#include <nlohmann/json.hpp>

namespace dh {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

// End of the JSON string starting at text[i] == '"' (one past its closing quote).
size_t StringEnd(std::string_view text, size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// End of the bracketed value starting at text[i] ('{' or '['), strings skipped.
size_t BracketEnd(std::string_view text, size_t i) {
    int depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = StringEnd(text, i);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return text.size();
}

// End of the value starting at text[i]: a string, a bracketed value or a bare word (number,
// literal, or whatever a malformed text holds up to the next separator).
size_t ValueEnd(std::string_view text, size_t i) {
    if (i >= text.size()) return i;
    if (text[i] == '"') return StringEnd(text, i);
    if (text[i] == '{' || text[i] == '[') return BracketEnd(text, i);
    while (i < text.size() && !IsBlank(text[i]) && text[i] != ',' && text[i] != '}' &&
           text[i] != ']')
        ++i;
    return i;
}

// The name a string token spells, escapes decoded; its raw contents when it does not decode.
std::string TokenText(std::string_view token) {
    const nlohmann::json decoded = nlohmann::json::parse(token, nullptr, false);
    if (decoded.is_string()) return decoded.get<std::string>();
    const std::string_view inner = token.substr(1);
    return std::string(inner.ends_with('"') ? inner.substr(0, inner.size() - 1) : inner);
}

}  // namespace

std::optional<std::string_view> JsonMemberText(std::string_view objectText, std::string_view name) {
    if (!nlohmann::json::accept(objectText)) return std::nullopt;
    size_t i = SkipBlanks(objectText, 0);
    if (i >= objectText.size() || objectText[i] != '{') return std::nullopt;
    std::optional<std::string_view> found;
    // The text is valid JSON: members are "name" : value, separated by commas.
    for (i = SkipBlanks(objectText, i + 1); i < objectText.size() && objectText[i] == '"';) {
        const size_t nameEnd = StringEnd(objectText, i);
        const std::string key = TokenText(objectText.substr(i, nameEnd - i));
        const size_t value = SkipBlanks(objectText, SkipBlanks(objectText, nameEnd) + 1);
        const size_t end = ValueEnd(objectText, value);
        if (key == name) found = objectText.substr(value, end - value);
        i = SkipBlanks(objectText, end);
        if (i < objectText.size() && objectText[i] == ',') i = SkipBlanks(objectText, i + 1);
    }
    return found;
}

std::string MaskJsonMember(std::string_view text, std::string_view member) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;  // text before pos is in `out`
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '"') {
            ++i;
            continue;
        }
        const size_t tokenEnd = StringEnd(text, i);
        size_t value = SkipBlanks(text, tokenEnd);
        const bool isName = value < text.size() && text[value] == ':';
        if (!isName || TokenText(text.substr(i, tokenEnd - i)) != member) {
            i = tokenEnd;
            continue;
        }
        value = SkipBlanks(text, value + 1);
        i = value;
        if (value >= text.size() || text[value] == ',' || text[value] == '}' || text[value] == ']')
            continue;
        out.append(text.substr(pos, value - pos));
        out += "\"***\"";
        pos = i = ValueEnd(text, value);
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace dh
