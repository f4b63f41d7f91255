/*
 * Turns the raw request target into a decoded path and parameters, and looks headers up by name
 * without regard to case. SplitTarget() cuts the target at its delimiters first and decodes the
 * pieces afterwards, so an escaped "%3F" or "%26" stays data instead of splitting anything.
 */
#include "devserver/http/Request.h"

namespace dh::devserver {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%4" at the end fails the test and is copied as it
        // is. For "%41" the digits give 4 * 16 + 1 = 65, "A".
        if (c == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

// An absent header and one with an empty value look the same here; HasHeader() tells them apart.
std::string Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name)) return value;
    return {};
}

bool Request::HasHeader(std::string_view name) const {
    for (const auto& header : headers)
        if (EqualsIgnoringCase(header.first, name)) return true;
    return false;
}

void Request::SplitTarget() {
    std::string_view rest = target;
    rest = rest.substr(0, rest.find('#'));
    const size_t question = rest.find('?');
    path = DecodeUrl(rest.substr(0, question), false);
    params.clear();
    if (question == std::string_view::npos) return;
    std::string_view query = rest.substr(question + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        // Only the first "=" splits: "a=1=2" gives "a" and "1=2", and a bare "a" gets an empty
        // value. A repeated name keeps all its values.
        params.emplace(
            DecodeUrl(pair.substr(0, eq), true),
            eq == std::string_view::npos ? std::string() : DecodeUrl(pair.substr(eq + 1), true));
    }
}

}  // namespace dh::devserver
