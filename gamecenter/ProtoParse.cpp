/*
 * Reads typed values out of JSON leniently, so that a number sent as text and one sent as a number
 * give the same result. Member finds the value and treats null as absent, ValueText turns it into
 * text, and the Parse functions read that text strictly to its end. An absent member gives the
 * caller's default, while a present but unreadable number gives 0.
 */
#include "gamecenter/ProtoParse.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace dh {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

template <class T>
T NumberOr0(const Json* v, bool (*parse)(std::string_view, T&)) {
    T out{};
    // Returns a fresh zero because a failed parse may have written to `out`: "12x" stores 12
    // before the leftover "x" is noticed. The temporary text lives until the call ends, long
    // enough for the view passed to it.
    if (!parse(ProtoParse::ValueText(*v), out)) return T{};
    return out;
}

}  // namespace

// The pointer leads into the caller's document and holds only while that document is alive and
// unchanged.
const Json* ProtoParse::Member(const Json* json, std::string_view key) {
    if (!json || !json->is_object()) return nullptr;
    auto it = json->find(key);
    if (it == json->end() || it->is_null()) return nullptr;
    return &*it;
}

std::string ProtoParse::FormatGeneral(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // also for -0
    char buf[40];
    // Fifteen significant digits hide binary rounding, so 0.30000000000000004 gives "0.3", and 5.0
    // gives "5", which the integer parsers accept. From 1e15 up the exponent form is used, as in
    // "1E+15". The longest result fits well within the 40 bytes.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string ProtoParse::ValueText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get_ref<const std::string&>();
        case Json::value_t::boolean:
            // ParseBool ignores case and so reads these words back; the number parsers refuse
            // them, so a boolean read as an integer gives 0.
            return value.get<bool>() ? "True" : "False";
        case Json::value_t::number_integer:
            return FormatGeneral(double(value.get<int64_t>()));
        case Json::value_t::number_unsigned:
            return FormatGeneral(double(value.get<uint64_t>()));
        case Json::value_t::number_float:
            return FormatGeneral(value.get<double>());
        case Json::value_t::null:
        case Json::value_t::discarded:
            return {};
        default:
            return value.dump();
    }
}

bool ProtoParse::ParseInt64(std::string_view text, int64_t& out) {
    text = Trim(text);
    // std::from_chars does not accept a leading plus sign, so one is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "5.5" stops at the point and fails. A value beyond 64 bits
    // fails through `ec`.
    return ec == std::errc() && end == text.data() + text.size();
}

bool ProtoParse::ParseInt32(std::string_view text, int32_t& out) {
    int64_t wide = 0;
    // Parsing in 64 bits first lets 2147483648 be refused by the range test instead of wrapping;
    // `out` stays untouched on failure.
    if (!ParseInt64(text, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
    out = static_cast<int32_t>(wide);
    return true;
}

bool ProtoParse::ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // std::from_chars also reads "inf" and "nan", so finiteness is tested separately.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return false;
    // Must come before the cast, since converting a double outside float's range is undefined.
    if (std::fabs(d) > 3.4028234663852886e38) return false;  // beyond float range
    out = static_cast<float>(d);
    return true;
}

bool ProtoParse::ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    // Only the text is lowered, so `word` must be given in lower case.
    auto equalsNoCase = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (equalsNoCase("true")) return out = true, true;
    if (equalsNoCase("false")) return out = false, true;
    return false;
}

int32_t ProtoParse::GetInt(const Json* json, std::string_view key, int32_t def) {
    const Json* v = Member(json, key);
    return v ? NumberOr0<int32_t>(v, &ParseInt32) : def;
}

int64_t ProtoParse::GetInt64(const Json* json, std::string_view key, int64_t def) {
    const Json* v = Member(json, key);
    return v ? NumberOr0<int64_t>(v, &ParseInt64) : def;
}

float ProtoParse::GetFloat(const Json* json, std::string_view key, float def) {
    const Json* v = Member(json, key);
    return v ? NumberOr0<float>(v, &ParseFloat) : def;
}

std::string ProtoParse::GetString(const Json* json, std::string_view key, std::string_view def) {
    const Json* v = Member(json, key);
    return v ? ValueText(*v) : std::string(def);
}

bool ProtoParse::GetBool(const Json* json, std::string_view key, bool def) {
    const Json* v = Member(json, key);
    bool out = def;
    // Unlike the number getters, an unreadable value gives the default: the number 1 becomes "1",
    // which is neither word.
    if (v && !ParseBool(ValueText(*v), out)) return def;
    return out;
}

const Json* ProtoParse::GetArray(const Json* json, std::string_view key) {
    const Json* v = Member(json, key);
    return v && v->is_array() ? v : nullptr;
}

std::vector<std::string> ProtoParse::GetStrings(const Json* json, std::string_view key) {
    std::vector<std::string> out;
    if (const Json* a = GetArray(json, key))
        for (const Json& e : *a) out.push_back(ValueText(e));
    return out;
}

std::vector<int32_t> ProtoParse::GetInts(const Json* json, std::string_view key) {
    std::vector<int32_t> out;
    if (const Json* a = GetArray(json, key))
        for (const Json& e : *a) out.push_back(NumberOr0<int32_t>(&e, &ParseInt32));
    // An unreadable or null element becomes 0 and is not skipped, so positions match the source
    // array.
    return out;
}

std::vector<int64_t> ProtoParse::GetInt64s(const Json* json, std::string_view key) {
    std::vector<int64_t> out;
    if (const Json* a = GetArray(json, key))
        for (const Json& e : *a) out.push_back(NumberOr0<int64_t>(&e, &ParseInt64));
    return out;
}

// The type is not checked, so a string or number is returned too; callers must test is_object()
// themselves.
const Json* ProtoParse::GetObject(const Json* json, std::string_view key) {
    return Member(json, key);
}

}  // namespace dh
