#pragma once
// Number text and placeholder formatting without intermediate strings, and the pool of splitters.
//
// Numbers are written digit by digit into a scratch array and appended to a caller's buffer (or
// the shared StaticTempBuilder), so a warm buffer sees no heap allocation per number. Float text
// is truncated, never rounded, to at most 7 significant digits (see Append_NoGC(float)).
// Everything here is for the main thread only: the shared buffers are used without locks.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "core/StringSplitter.h"
#include "core/TextOf.h"

namespace dh {

class StringHelper {
    // A single argument that is an array of strings selects the string-array form.
    template <class... T>
    static constexpr bool IsStringArray =
        sizeof...(T) == 1 && (std::is_convertible_v<const T&, std::span<const std::string>> && ...);

  public:
    static constexpr size_t StaticTempBuilderCapacity = 66535;
    static constexpr size_t NumberToCharArrLength = 64;
    static constexpr char _Char = '-';
    static constexpr char deltaChar = '.';  // always a full stop, whatever the locale
    static constexpr int32_t MaxFormatArgs = 7;

    // The shared buffer of ToString_NoGC and Format_NoGC.
    static std::string& StaticTempBuilder();
    // The shared scratch array for digits.
    static std::span<char> numberToCharArr();

    // A free splitter of exactly that capacity from the pool, or a new one.
    static std::unique_ptr<StringSplitter> GetTemp(int32_t capacity);
    // Gives a splitter back to the pool under the capacity it was made with (one that grew is
    // shrunk back first, so the pool never hoards grown buffers nobody asks for); at most
    // MaxPooledPerCapacity are kept per capacity.
    static void RecycleTemp(std::unique_ptr<StringSplitter> ss);
    static constexpr size_t MaxPooledPerCapacity = 8;
    // How many free splitters of that capacity the pool holds.
    static size_t PooledTemps(int32_t capacity);

    static std::string ToString_NoGC(int32_t value);
    static std::string ToString_NoGC(uint32_t value);
    static std::string ToString_NoGC(int64_t value);
    static std::string ToString_NoGC(uint64_t value);
    static std::string ToString_NoGC(float value);

    static void Append_NoGC(std::string& builder, int32_t value);
    static void Append_NoGC(std::string& builder, uint32_t value);
    static void Append_NoGC(std::string& builder, int64_t value);
    static void Append_NoGC(std::string& builder, uint64_t value);
    // Sign, integer digits, and when there is a fraction '.' and its truncated digits. NaN,
    // infinities and magnitudes beyond the 64-bit integer range are written in plain text.
    static void Append_NoGC(std::string& builder, float value);

    // Integers through the integer path, floats through the float path, anything else as its
    // ordinary text. A null pointer logs "FormatAppend_NoGC(Null)" and appends nothing.
    template <class T>
    static void FormatAppend_NoGC(std::string& builder, const T& arg);

    // `format` with "{0}".."{k-1}" replaced (k = 1..7). Only a digit 0-6 between two braces is a
    // placeholder; a slot beyond the given arguments is the integer 0. No escapes, no specifiers.
    template <class... T>
    requires(sizeof...(T) >= 1 && sizeof...(T) <= MaxFormatArgs &&
             !IsStringArray<T...>) static std::string
        Format_NoGC(std::string_view format, const T&... args) {
        return FormatScan(format, sizeof...(T), [&](std::string& builder, int32_t n) {
            int32_t i = 0;
            ((i++ == n ? FormatAppend_NoGC(builder, args) : void()), ...);
        });
    }
    // 1..7 strings: the placeholder form; 0 or more than 7: ordinary composite formatting
    // ("{{" and "}}" are braces, "{n}" / "{n,width}" / "{n:spec}" the n-th string).
    static std::string Format_NoGC(std::string_view format, std::span<const std::string> data);

    // Decimal digits of `value` right-aligned at the end of `charArr`; returns their count.
    static int32_t GetCharArr(int64_t value, std::span<char> charArr);
    // Fraction digits of 0 <= value < 1 from the start of `charArr`; returns their count.
    static int32_t GetCharArr(float value, std::span<char> charArr, int32_t intLen);

  private:
    static void AppendMagnitude(std::string& builder, uint64_t magnitude);
    static int32_t WriteDigits(uint64_t magnitude, std::span<char> charArr);
    static void LogNull();
    static std::unordered_map<int32_t, std::deque<std::unique_ptr<StringSplitter>>>& _tempCache();

    // Scans `format`, calling appendArg(builder, n) for each placeholder n < argCount.
    template <class AppendArg>
    static std::string FormatScan(std::string_view format, int32_t argCount, AppendArg appendArg);
};

template <class T>
void StringHelper::FormatAppend_NoGC(std::string& builder, const T& arg) {
    using V = std::decay_t<T>;
    if constexpr (std::is_array_v<T>) {
        AppendTextOf(builder, std::string_view(arg));  // a character array (literal)
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
        LogNull();
    } else if constexpr (std::is_pointer_v<V>) {
        if (!arg) {
            LogNull();
        } else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<V>>, char>) {
            builder += arg;
        } else {
            FormatAppend_NoGC(builder, *arg);
        }
    } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> &&
                         !std::is_same_v<V, char>) {
        if constexpr (std::is_signed_v<V>)
            Append_NoGC(builder, static_cast<int64_t>(arg));
        else
            Append_NoGC(builder, static_cast<uint64_t>(arg));
    } else if constexpr (std::is_same_v<V, float>) {
        Append_NoGC(builder, arg);
    } else {
        AppendTextOf(builder, arg);
    }
}

template <class AppendArg>
std::string StringHelper::FormatScan(std::string_view format, int32_t argCount,
                                     AppendArg appendArg) {
    std::string& builder = StaticTempBuilder();
    builder.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
            format[i + 1] <= '6') {
            int32_t n = format[i + 1] - '0';
            if (n < argCount)
                appendArg(builder, n);
            else
                builder += '0';  // the unused argument slots hold integer zeros
            i += 2;
        } else {
            builder += c;
        }
    }
    return builder;
}

}  // namespace dh
