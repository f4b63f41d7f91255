#pragma once
// Rich-text markup of UI texts: <color=#RRGGBB>, <color=#RRGGBBAA> or a colour name, <size=N>,
// <b> and <i>, each closed by its </tag>; tags nest. A tag that is not one of these, or that
// is malformed, stays in the text as written.
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

namespace dh::engine {

struct StyledChar {
    char32_t codepoint = 0;
    glm::vec4 color{1.0f};
    float size = 14;
    bool bold = false;
    bool italic = false;
};

// Decodes UTF-8 (an invalid sequence becomes U+FFFD) and, when `richText`, applies the tags.
std::vector<StyledChar> ParseRichText(std::string_view text, const StyledChar& base, bool richText);

}  // namespace dh::engine
