/*
 * Checks the signature on reward-code answers by computing it again. The `gameitems` value is
 * written as compact ASCII JSON, the session is appended, and the MD5 of the whole is compared
 * with the answer's `sign`. The hash covers exact bytes, so member order, spacing, escapes and
 * number text all matter, and changing any of them changes the result. Nesting that is too deep
 * makes the writer fail, which travels up as an empty digest and ends in rejection.
 */
#include "gamecenter/ProtoCheckValid.h"

#include "core/UtilCrypt.h"
#include "gamecenter/ProtoIds.h"

namespace dh {
namespace {

void AppendU16(std::string& out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 15];
}

// Decodes one UTF-8 sequence at s[i] (advancing i); invalid bytes come back as themselves.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // i + extra is the index of the sequence's last byte; a sequence cut off by the end of the
    // text yields its lead byte alone.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    // Strips the length marker from the lead byte: for C3 A9 the mask is 0x1F, leaving 3, and the
    // loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        // Only the lead byte is consumed here, so the bytes after it are decoded afresh.
        if ((b(i + k) & 0xC0) != 0x80) return ++i, c;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        uint32_t cp = NextCodePoint(s, i);
        if (cp >= 32 && cp <= 126) {
            out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            cp -= 0x10000;
            AppendU16(out, 0xD800 + (cp >> 10));
            AppendU16(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendU16(out, cp);
        }
    }
    out += '"';
}

bool Append(const Json& v, std::string& out, int depth) {
    // The outermost value has depth 0, so kMaxDepth itself is still accepted. On false, `out`
    // holds a partial text that the caller must discard.
    if (depth > ProtoResponseParse::kMaxDepth) return false;
    switch (v.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                AppendString(out, it.key());
                out += ':';
                if (!Append(it.value(), out, depth + 1)) return false;
            }
            out += '}';
            return true;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                if (!Append(v[i], out, depth + 1)) return false;
            }
            out += ']';
            return true;
        }
        case Json::value_t::string:
            AppendString(out, v.get_ref<const std::string&>());
            return true;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return true;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            out += ProtoParse::ValueText(v);
            return true;
        default:
            out += "null";
            return true;
    }
}

}  // namespace

bool ProtoCheckValid::CompactJson(const Json* value, std::string& out) {
    // A missing value reads the same as JSON null, so the digest then covers "null" plus the
    // session.
    if (!value) {
        out += "null";
        return true;
    }
    return Append(*value, out, 0);
}

std::string ProtoCheckValid::Digest(const Json* gameitems, std::string_view session) {
    std::string text;
    if (!CompactJson(gameitems, text)) return {};
    // Joined without a separator: an empty array and session "abc" are hashed as []abc.
    text += session;
    return UtilCrypt::MD5Hash(std::string_view(text));
}

bool ProtoCheckValid::IsDataValid(std::string_view sign, const ProtoResponseParse& parse,
                                  std::string_view session) {
    // Answers to other requests pass without a digest check.
    if (sign != GetProtoSign(ProtoLoginIds::Id, ProtoLoginIds::GetRewardCode)) return true;
    std::string expected = Digest(parse.GetArray("gameitems"), session);
    // The empty test keeps a failed digest from matching an empty `sign`.
    return !expected.empty() && expected == parse.GetString("sign");
}

}  // namespace dh
