// Splits arbitrary text with separators taken from the input and checks that the pieces put back
// together give the text again; also runs the placeholder formatter over the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringHelper.h"
#include "core/StringSplitter.h"
#include "engine/core/Log.h"

namespace {

// Puts the separator between pieces only, so n pieces get n - 1 separators and n = 0 gives an
// empty string.
std::string Join(const dh::StringSplitter& ss, int32_t n, std::string_view separator) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
        if (i) out += separator;
        out += ss.Results()[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (dh::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    // The three leading bytes choose separators, options and capacity; the rest, possibly empty,
    // is the text.
    if (size < 3) return 0;
    const char sep = static_cast<char>(data[0]);
    // Takes 0 to 2 characters, starting at the length byte itself: data[1] = 5 gives length 2,
    // made of data[1] and data[2].
    const std::string_view sepText(reinterpret_cast<const char*>(data + 1), data[1] % 3);
    const auto options =
        (data[2] & 1) ? dh::StringSplitOptions::RemoveEmptyEntries : dh::StringSplitOptions::None;
    std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

    // Passes 1 to 8: data[2] = 10 gives 3.
    dh::StringSplitter ss(1 + data[2] % 8);
    int32_t n = ss.SafeSplit(text, sep);
    if (Join(ss, n, std::string_view(&sep, 1)) != text) std::abort();
    n = ss.SafeSplit(text, sepText);
    // An empty separator is still run, but its pieces are not compared.
    if (!sepText.empty() && Join(ss, n, sepText) != text) std::abort();
    // Rejoining can't be checked here, since either separator may have matched and empty pieces
    // may be dropped.
    n = ss.SafeSplit(text, std::vector<char>{sep, ','}, options);
    if (n < 0) std::abort();

    dh::StringSplitter fixed(4);
    n = fixed.Split(text, sep, options);
    // Split either reports OutOfRange or returns a count within the 4 passed above.
    if (n != dh::StringSplitter::OutOfRange && (n < 0 || n > 4)) std::abort();

    std::string formatted = dh::StringHelper::Format_NoGC(text, 1, 2.5f, "x");
    std::vector<std::string> many(8, "s");
    formatted = dh::StringHelper::Format_NoGC(text, many);
    return 0;
}
