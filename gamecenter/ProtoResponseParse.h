#pragma once
// One parsed game-center answer: the raw text and bytes, and the answer object when the text was
// a JSON object. Getters forward to ProtoParse, so a failed parse reads as all defaults
// (ret 0, a failure).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamecenter/ProtoParse.h"

namespace dh {

class ProtoResponseParse {
  public:
    ProtoResponseParse() = default;
    explicit ProtoResponseParse(std::string_view text) { SetResponse(text); }

    // Stores the text and parses it at once; a text that is not a JSON object logs
    // "服务端返回Json解析错误：" followed by the text.
    void SetResponse(std::string_view text);
    // Stores a copy of the bytes (no parse).
    void SetResponse(std::span<const uint8_t> bytes);

    // The answer object, or null when the text was not a JSON object.
    const Json* json() const { return json_ ? &*json_ : nullptr; }

    int32_t GetInt(std::string_view key, int32_t def = 0) const {
        return ProtoParse::GetInt(json(), key, def);
    }
    int64_t GetInt64(std::string_view key, int64_t def = 0) const {
        return ProtoParse::GetInt64(json(), key, def);
    }
    float GetFloat(std::string_view key, float def = 0) const {
        return ProtoParse::GetFloat(json(), key, def);
    }
    std::string GetString(std::string_view key, std::string_view def = {}) const {
        return ProtoParse::GetString(json(), key, def);
    }
    bool GetBool(std::string_view key, bool def = false) const {
        return ProtoParse::GetBool(json(), key, def);
    }
    const Json* GetArray(std::string_view key) const { return ProtoParse::GetArray(json(), key); }
    std::vector<std::string> GetStrings(std::string_view key) const {
        return ProtoParse::GetStrings(json(), key);
    }
    std::vector<int32_t> GetInts(std::string_view key) const {
        return ProtoParse::GetInts(json(), key);
    }
    const Json* GetObject(std::string_view key) const { return ProtoParse::GetObject(json(), key); }

    // Nesting deeper than this is refused as malformed (keeps every later walk shallow).
    static constexpr int kMaxDepth = 128;

    std::string parseText;
    std::vector<uint8_t> parseBytes;

  private:
    std::optional<Json> json_;
};

}  // namespace dh
