// Game-center answers from an untrusted peer: the parse and every getter, the server list,
// the validity test (compact re-serialisation and digest) and the item parsing of `gameitems`.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "gamecenter/LoginGameItem.h"
#include "gamecenter/ProtoCheckValid.h"
#include "gamecenter/ProtoResponseParse.h"
#include "gamecenter/ServerList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool init = [] {
        dh::engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)init;
    using namespace dh;
    ProtoResponseParse parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parse.json() && !parse.json()->is_object()) std::abort();
    for (const char* key : {"ret", "uid", "session", "gameitems", "ip", "sign", "achieve"}) {
        (void)parse.GetInt(key, 7);
        (void)parse.GetInt64(key, 7);
        (void)parse.GetFloat(key, 7);
        (void)parse.GetString(key, "d");
        (void)parse.GetBool(key, true);
        (void)parse.GetStrings(key);
        (void)parse.GetInts(key);
        (void)ProtoParse::GetInt64s(parse.json(), key);
    }
    std::vector<ServerEntry> servers;
    ReadServerList(parse, servers);

    // The digest over the compact form: a valid answer must be one whose sign we recompute.
    const bool valid = ProtoCheckValid::IsDataValid("1_23", parse, "session");
    if (valid &&
        ProtoCheckValid::Digest(parse.GetArray("gameitems"), "session") != parse.GetString("sign"))
        std::abort();
    if (!ProtoCheckValid::IsDataValid("1_2", parse, "session")) std::abort();

    if (const Json* items = parse.GetArray("gameitems"))
        for (const Json& element : *items)
            if (LoginGameItem::IsItemElement(element)) (void)LoginGameItem::Parse(element);
    return 0;
}
