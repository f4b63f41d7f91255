#pragma once
// Members of JSON text read and masked without re-writing the text: the SDK's signed entity
// goes out byte for byte, and log lines hide credentials even in answers that do not parse.
// Member names are compared after their escapes are decoded ("sess\u0069on" is "session").
#include <optional>
#include <string>
#include <string_view>

namespace dh {

// The exact text of the value of the member `name` of the JSON object `objectText` (of a name
// given twice the last, the one a parser keeps); nullopt when the text is not one JSON object or
// has no such member.
std::optional<std::string_view> JsonMemberText(std::string_view objectText, std::string_view name);

// Replaces the value of every member `member`, at any depth and of any type, by "***", for log
// lines; the rest of the text is kept as it is. Malformed text is scanned as far as it reads.
std::string MaskJsonMember(std::string_view text, std::string_view member);

}  // namespace dh
