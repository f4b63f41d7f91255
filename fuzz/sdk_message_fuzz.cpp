// The SDK's text formats with arbitrary input: a result message always reads as what, code and
// msg, as the regular expression reads it (or the defaults); a string map made from the input is
// written so that the length list cuts exactly its name=value pairs; Base64 gives back what it was
// given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "sdk/TesselSDKUtil.h"

namespace {

using dh::TesselSDKUtil;

// Short messages are also read with std::regex (which recurses per character, so only short
// ones): both readings must agree.
void CheckMessage(const std::string& message) {
    const char* text = message.c_str();  // up to the first NUL, as the C string arrives
    auto map = TesselSDKUtil::stringToDictionary(text);
    if (map.size() != 3 || !map.count("what") || !map.count("code") || !map.count("msg"))
        std::abort();
    if (std::strlen(text) > 512) return;
    static const std::regex pattern("what=(.*)&code=(.*)&msg=([\\s\\S]*)");
    std::cmatch match;
    if (std::regex_search(text, match, pattern)) {
        if (map["what"] != match[1].str() || map["code"] != match[2].str() ||
            map["msg"] != match[3].str())
            std::abort();
    } else if (map["what"] != "1000" || map["code"] != "1000" || map["msg"] != "default1000") {
        std::abort();
    }
}

// Entries from the input: pieces separated by '\n', taken as name, value, name, value...
TesselSDKUtil::StringMap MapOf(std::string_view text) {
    TesselSDKUtil::StringMap map;
    std::string name;
    bool haveName = false;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string piece(text.substr(start, end - start));
        if (haveName)
            map.emplace_back(name, piece);
        else
            name = piece;
        haveName = !haveName;
        start = end + 1;
    }
    return map;
}

void CheckMapText(std::string_view input) {
    const TesselSDKUtil::StringMap map = MapOf(input);
    const std::string text = TesselSDKUtil::dictionaryToString(map);
    if (map.empty()) {
        if (!text.empty()) std::abort();
        return;
    }
    bool separators = false;
    for (const auto& [name, value] : map)
        separators = separators || value.find_first_of("&=") != std::string::npos;
    const std::string marker = "&" + TesselSDKUtil::KeySplit + "=";
    const size_t listAt = text.rfind(marker);
    if (!separators) {
        // Without separators in the values the pairs are the text itself.
        std::string joined;
        for (const auto& [name, value] : map)
            joined += (joined.empty() ? "" : "&") + name + "=" + value;
        if (text != joined) std::abort();
        return;
    }
    if (listAt == std::string::npos) std::abort();
    std::istringstream lengths(text.substr(listAt + marker.size()));
    size_t start = 0;
    for (const auto& [name, value] : map) {
        size_t end = 0;
        if (!(lengths >> end) || end > listAt || end < start) std::abort();
        if (text.substr(start, end - start) != name + "=" + value) std::abort();
        start = end + 1;
        lengths.ignore(1);  // '|'
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet =
        (dh::engine::Log::SetConsoleEnabled(false), std::cout.setstate(std::ios::failbit), true);
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckMessage(input);
    CheckMapText(input);
    if (TesselSDKUtil::Base64Decode(TesselSDKUtil::Base64Encode(input)) != input) std::abort();
    return 0;
}
