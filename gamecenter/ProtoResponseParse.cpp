#include "gamecenter/ProtoResponseParse.h"

#include "engine/core/Log.h"
#include "gamecenter/JsonText.h"

namespace dh {
namespace {

// Deepest bracket nesting outside strings; stops counting once past the limit.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

void ProtoResponseParse::SetResponse(std::string_view text) {
    parseText.assign(text);
    json_.reset();
    if (NestingDepth(text, kMaxDepth) <= kMaxDepth) {
        Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (parsed.is_object()) json_ = std::move(parsed);
    }
    // A broken answer may still carry the session: it is masked as far as the text reads.
    if (!json_)
        engine::Log::Warning("服务端返回Json解析错误：" + MaskJsonMember(parseText, "session"));
}

void ProtoResponseParse::SetResponse(std::span<const uint8_t> bytes) {
    parseBytes.assign(bytes.begin(), bytes.end());
}

}  // namespace dh
