#pragma once
// Reading the server list member "ip" of an answer.
#include <string>
#include <vector>

#include "gamecenter/ProtoResponseParse.h"

namespace dh {

struct ServerEntry {
    std::string name;  // "game", "test", ...
    std::string url;   // the value's text, unchanged
};

// False (entries untouched) unless "ip" is a JSON object; else its members in order.
bool ReadServerList(const ProtoResponseParse& parse, std::vector<ServerEntry>& entries);

}  // namespace dh
