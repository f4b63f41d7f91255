/*
 * Turns the answer's "ip" object into name and url pairs, clearing the caller's list only once
 * that object is found.
 */
#include "gamecenter/ServerList.h"

namespace dh {

bool ReadServerList(const ProtoResponseParse& parse, std::vector<ServerEntry>& entries) {
    const Json* ip = parse.GetObject("ip");
    if (!ip || !ip->is_object()) return false;
    entries.clear();
    for (auto it = ip->begin(); it != ip->end(); ++it)
        entries.push_back({it.key(), ProtoParse::ValueText(it.value())});
    return true;
}

}  // namespace dh
