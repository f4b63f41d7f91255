/*
 * Replaces "{name}" placeholders in one pass from left to right, and lets the override hook change
 * a URL in place.
 */
#include "engine/content/ContentUrlResolver.h"

#include <algorithm>

namespace dh::engine {

void ContentUrlResolver::SetPlaceholder(std::string name, std::function<std::string()> provider) {
    placeholders_[std::move(name)] = std::move(provider);
}

std::string ContentUrlResolver::ResolvePlaceholders(std::string_view text) const {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('{', i);
        size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        auto it = placeholders_.find(text.substr(open + 1, close - open - 1));
        // Inserted values are not scanned again, so braces inside one stay as they are. With A
        // giving "/d", "{A}/x" becomes "/d/x".
        if (it != placeholders_.end())
            out += it->second();
        else
            out.append(text.substr(open, close - open + 1));
        i = close + 1;
    }
    // Copies the rest, including an unclosed "{".
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

std::string ContentUrlResolver::ApplyOverride(std::string url) const {
    ContentRequest request{std::move(url)};
    if (override_) override_(request);
    return request.url;
}

}  // namespace dh::engine
