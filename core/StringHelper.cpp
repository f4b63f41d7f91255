/*
 * Turns numbers into decimal text, fills placeholders in format strings, and keeps a pool of
 * reusable splitters. Integer digits are written backwards from the end of a shared scratch array,
 * fraction digits forwards from its start, and both are then appended to the caller's string.
 * ToString_NoGC and the placeholder form of Format_NoGC build their text in one shared string and
 * return a copy. A splitter from GetTemp belongs to the caller until RecycleTemp takes it back.
 */
#include "core/StringHelper.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"

namespace dh {
namespace {

constexpr std::string_view kOverflow = "计算出错，转化结果超出数值最大范围";

// Floats at or beyond 2^63 have no 64-bit integer part.
constexpr float kInt64Limit = 9223372036854775808.0f;

// One array serves all the Append_NoGC overloads, so its digits must be appended before the next
// number is converted.
std::array<char, StringHelper::NumberToCharArrLength>& Scratch() {
    static std::array<char, StringHelper::NumberToCharArrLength> arr{};
    return arr;
}

// The ordinary text of floats that have no 64-bit integer part.
void AppendPlainFloat(std::string& builder, float value) {
    if (std::isnan(value)) {
        builder += "NaN";
    } else if (std::isinf(value)) {
        builder += value < 0 ? "-Infinity" : "Infinity";
    } else {
        auto& arr = Scratch();
        auto [end, ec] =
            std::to_chars(arr.data(), arr.data() + arr.size(), value, std::chars_format::fixed);
        if (ec == std::errc()) builder.append(arr.data(), end);
    }
}

// Composite formatting for the string-array form with 0 or more than 7 strings.
// Empty when the format is malformed or names a missing argument.
std::optional<std::string> CompositeFormat(std::string_view format,
                                           std::span<const std::string> data) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are consumed as a pair before the single-brace tests, so "{{0}}" comes
        // out as "{0}".
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '}') return std::nullopt;  // a lone closing brace: malformed
        if (c != '{') {
            out += c;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view item = format.substr(i + 1, close - i - 1);
        // Cutting at the colon first keeps a comma inside a format spec from being read as an
        // alignment: "0,6:N2" leaves "0,6", index 0 and width 6.
        std::string_view spec = item.substr(0, item.find(':'));  // strings ignore format specs
        size_t comma = spec.find(',');
        std::string_view indexText = spec.substr(0, comma);
        size_t index = 0;
        auto [p, ec] =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The whole index text must be a number, so "{}" and "{0x}" are refused.
        if (ec != std::errc() || p != indexText.data() + indexText.size() || index >= data.size())
            return std::nullopt;
        int width = 0;
        if (comma != std::string_view::npos) {
            std::string_view w = spec.substr(comma + 1);
            auto [q, wec] = std::from_chars(w.data(), w.data() + w.size(), width);
            if (wec != std::errc() || q != w.data() + w.size()) return std::nullopt;
            // Composite formatting refuses alignments of a million or more, as .NET does; an
            // outside format could otherwise ask for gigabytes of padding.
            constexpr int kAlignmentLimit = 1'000'000;
            if (width >= kAlignmentLimit || width <= -kAlignmentLimit) return std::nullopt;
        }
        const std::string& text = data[index];
        // Width counts bytes: "abc" gets two spaces in front at width 5 and two behind at width
        // -5. The limit above also keeps std::abs away from the lowest int, which it cannot
        // negate.
        size_t pad = static_cast<size_t>(std::abs(width)) > text.size()
                         ? static_cast<size_t>(std::abs(width)) - text.size()
                         : 0;
        if (width > 0) out.append(pad, ' ');
        out += text;
        if (width < 0) out.append(pad, ' ');
        i = close;
    }
    return out;
}

}  // namespace

std::string& StringHelper::StaticTempBuilder() {
    static std::string* builder = [] {
        auto* b = new std::string();  // never destroyed: may be used while statics unwind
        b->reserve(StaticTempBuilderCapacity);
        return b;
    }();
    return *builder;
}

std::span<char> StringHelper::numberToCharArr() {
    return Scratch();
}

std::unordered_map<int32_t, std::deque<std::unique_ptr<StringSplitter>>>&
StringHelper::_tempCache() {
    static auto* cache = [] {
        auto* c = new std::unordered_map<int32_t, std::deque<std::unique_ptr<StringSplitter>>>();
        c->reserve(4);
        return c;
    }();
    return *cache;
}

std::unique_ptr<StringSplitter> StringHelper::GetTemp(int32_t capacity) {
    auto& cache = _tempCache();
    auto it = cache.find(capacity);
    if (it == cache.end() || it->second.empty()) return std::make_unique<StringSplitter>(capacity);
    // Moved out before pop_front, which then destroys only an empty slot.
    std::unique_ptr<StringSplitter> ss = std::move(it->second.front());
    it->second.pop_front();
    return ss;
}

size_t StringHelper::PooledTemps(int32_t capacity) {
    const auto& cache = _tempCache();
    auto it = cache.find(capacity);
    return it == cache.end() ? 0 : it->second.size();
}

void StringHelper::RecycleTemp(std::unique_ptr<StringSplitter> ss) {
    if (!ss) return;
    // Must come before the lookup, because Capacity() is the pool key: a splitter made for 8 that
    // grew to 32 goes back under 8.
    ss->ShrinkToInitialCapacity();
    auto& pooled = _tempCache()[ss->Capacity()];
    // When this capacity's pool is full, ss keeps ownership and frees the splitter on return.
    if (pooled.size() < MaxPooledPerCapacity) pooled.push_back(std::move(ss));
}

// Fills the array from its last slot towards the front, so the number occupies the last count
// slots. For 305 in 64 slots it writes '5' at 63, '0' at 62 and '3' at 61, and returns 3. The
// do-while gives zero its single '0'. If the array fills up, the low digits stay and the full
// length is returned.
int32_t StringHelper::WriteDigits(uint64_t magnitude, std::span<char> charArr) {
    const int32_t length = static_cast<int32_t>(charArr.size());
    int32_t count = 0;
    do {
        if (count == length) {
            engine::Log::Error(kOverflow);
            return length;
        }
        charArr[length - 1 - count] = static_cast<char>('0' + magnitude % 10);
        ++count;
        magnitude /= 10;
    } while (magnitude > 0);
    return count;
}

int32_t StringHelper::GetCharArr(int64_t value, std::span<char> charArr) {
    // Negating after the cast to unsigned is defined even for the lowest int64_t, whose magnitude
    // 2^63 fits no int64_t.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return WriteDigits(magnitude, charArr);
}

// Takes out fraction digits by multiplying by ten, from a budget of 7 digits of which intLen are
// already spent. Zeros before the first non-zero digit are written but not counted. For 0.25 with
// intLen 1, f becomes 2.5 and gives '2', then 5.0 and gives '5'; no remainder is left, so it
// returns 2.
int32_t StringHelper::GetCharArr(float value, std::span<char> charArr, int32_t intLen) {
    // Negative and NaN arguments are refused like values of 1 and more.
    if (!(value >= 0.0f && value < 1.0f)) {
        engine::Log::Error("方法参数错误，传参不能大于等于1 value：" + TextOf(value));
        return 0;
    }
    const int32_t length = static_cast<int32_t>(charArr.size());
    const int32_t wanted = 7 - intLen;
    float f = value;
    int32_t firstNonZero = -1;
    int32_t i = 0;
    for (;; ++i) {
        if (i >= length) {
            engine::Log::Error(kOverflow);
            return length;
        }
        f = f * 10.0f;
        int32_t d = static_cast<int32_t>(f);
        charArr[i] = static_cast<char>('0' + d);
        if (firstNonZero < 0 && d != 0) firstNonZero = i;
        // Even when intLen has used up the budget, the loop goes on to the first non-zero digit.
        if (firstNonZero >= 0 && i - firstNonZero + 1 >= wanted) break;
        if (f == static_cast<float>(d)) break;
        f = f - static_cast<float>(d);
    }
    // Trailing zeros are dropped, so a value of 0 returns 0 digits.
    int32_t count = i + 1;
    while (count > 0 && charArr[count - 1] == '0') --count;
    return count;
}

void StringHelper::AppendMagnitude(std::string& builder, uint64_t magnitude) {
    std::span<char> arr = numberToCharArr();
    int32_t count = WriteDigits(magnitude, arr);
    builder.append(arr.data() + arr.size() - count, count);
}

void StringHelper::Append_NoGC(std::string& builder, int64_t value) {
    if (value < 0) builder += _Char;
    AppendMagnitude(builder,
                    value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
}

void StringHelper::Append_NoGC(std::string& builder, int32_t value) {
    Append_NoGC(builder, static_cast<int64_t>(value));
}

void StringHelper::Append_NoGC(std::string& builder, uint32_t value) {
    Append_NoGC(builder, static_cast<int64_t>(value));
}

void StringHelper::Append_NoGC(std::string& builder, uint64_t value) {
    AppendMagnitude(builder, value);  // exact, also above the int64 range
}

void StringHelper::Append_NoGC(std::string& builder, float value) {
    // The negated less-than also catches NaN, which fails every such comparison. Casting these
    // values to int64_t below would be undefined.
    if (!(std::fabs(value) < kInt64Limit)) {
        AppendPlainFloat(builder, value);
        return;
    }
    // The sign is taken from value because n is 0 for -0.5 and would lose it.
    if (value < 0) builder += _Char;
    const int64_t n = static_cast<int64_t>(value);  // truncated toward zero
    std::span<char> arr = numberToCharArr();
    const int32_t count = GetCharArr(n, arr);
    // Has to happen before the fraction is converted, which overwrites the same array.
    builder.append(arr.data() + arr.size() - count, count);
    // A lone 0 before the point uses up no significant digit: 0.25 may have 7 fraction digits,
    // 12.25 only 5.
    const int32_t intLen = n == 0 ? 0 : count;
    const float f = value - static_cast<float>(n);
    if (f == 0.0f) return;
    builder += deltaChar;
    const int32_t fractionCount = GetCharArr(std::fabs(f), arr, intLen);
    builder.append(arr.data(), fractionCount);
}

std::string StringHelper::ToString_NoGC(int32_t value) {
    return ToString_NoGC(static_cast<int64_t>(value));
}
std::string StringHelper::ToString_NoGC(uint32_t value) {
    return ToString_NoGC(static_cast<int64_t>(value));
}
std::string StringHelper::ToString_NoGC(int64_t value) {
    std::string& b = StaticTempBuilder();
    // Clearing keeps the capacity for reuse, and the return copies the text, so later calls do not
    // change it.
    b.clear();
    Append_NoGC(b, value);
    return b;
}
std::string StringHelper::ToString_NoGC(uint64_t value) {
    std::string& b = StaticTempBuilder();
    b.clear();
    Append_NoGC(b, value);
    return b;
}
std::string StringHelper::ToString_NoGC(float value) {
    std::string& b = StaticTempBuilder();
    b.clear();
    Append_NoGC(b, value);
    return b;
}

void StringHelper::LogNull() {
    engine::Log::Error("FormatAppend_NoGC(Null)");
}

// One to seven strings go through FormatScan, which keeps unmatched braces as text. For other
// counts CompositeFormat may refuse the format, and then it is returned unchanged.
std::string StringHelper::Format_NoGC(std::string_view format, std::span<const std::string> data) {
    if (data.empty() || data.size() > static_cast<size_t>(MaxFormatArgs)) {
        if (std::optional<std::string> out = CompositeFormat(format, data)) return *out;
        engine::Log::Error("Format_NoGC: the format does not match its arguments: " +
                           std::string(format));
        return std::string(format);
    }
    // FormatScan passes only n below the argument count, so data[n] stays in range.
    return FormatScan(format, static_cast<int32_t>(data.size()),
                      [&](std::string& builder, int32_t n) { builder += data[n]; });
}

}  // namespace dh
