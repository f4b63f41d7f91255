#pragma once
// Members of JSON text masked without re-writing the text: log lines hide credentials even in
// answers that do not parse.
// Member names are compared after their escapes are decoded ("sess\u0069on" is "session").
#include <string>
#include <string_view>

namespace dh {

// Replaces the value of every member `member`, at any depth and of any type, by "***", for log
// lines; the rest of the text is kept as it is. Malformed text is scanned as far as it reads.
std::string MaskJsonMember(std::string_view text, std::string_view member);

}  // namespace dh
