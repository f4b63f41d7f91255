#pragma once
// JSON string escaping shared by the request builders and the Lua JSON module.
#include <string>
#include <string_view>

namespace dh::engine {

// Appends `text` as the body of a JSON string: quotation mark, backslash and control characters
// escaped; every other byte copied.
void AppendJsonEscaped(std::string& out, std::string_view text);

}  // namespace dh::engine
