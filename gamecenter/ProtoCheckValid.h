#pragma once
// The validity test of answers: only answers to the reward-code sign carry a digest, the MD5 of
// their compact `gameitems` text followed by the session.
#include <string>
#include <string_view>

#include "gamecenter/ProtoResponseParse.h"

namespace dh {

class ProtoCheckValid {
  public:
    // Against the current session of the logged-in account.
    static bool IsDataValid(std::string_view sign, const ProtoResponseParse& parse);
    static bool IsDataValid(std::string_view sign, const ProtoResponseParse& parse,
                            std::string_view session);

    // The digest the service sends in "sign": MD5 (lower-case hex) of CompactJson(gameitems)
    // followed by the session.
    static std::string Digest(const Json* gameitems, std::string_view session);

    // Compact JSON: no whitespace, members in their order, numbers in the general decimal form,
    // strings escaped with every character outside 32–126 as \u and four lower-case hex digits
    // (UTF-16 units); an absent value is null. False when the value nests deeper than
    // ProtoResponseParse::kMaxDepth.
    static bool CompactJson(const Json* value, std::string& out);
};

}  // namespace dh
