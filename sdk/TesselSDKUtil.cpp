#include "sdk/TesselSDKUtil.h"

#include <iostream>
#include <optional>
#include <stdexcept>

#include "core/UtilCrypt.h"

namespace dh {

namespace {

struct MessageParts {
    std::string_view what, code, msg;
};

// The leftmost match of "what=(.*)&code=(.*)&msg=([\s\S]*)" with greedy groups, where "."
// stops at line breaks. Found without backtracking (std::regex recurses once per character and
// overflows the stack on long messages): everything up to "&msg=" lies on the line where
// "what=" starts, the last "&msg=" of that line ends the code, and the last "&code=" before it
// ends the what.
std::optional<MessageParts> MatchMessage(std::string_view text) {
    constexpr std::string_view kWhat = "what=", kCode = "&code=", kMsg = "&msg=";
    for (size_t start = text.find(kWhat); start != std::string_view::npos;
         start = text.find(kWhat, start + 1)) {
        const size_t from = start + kWhat.size();
        const std::string_view line = text.substr(from, text.find_first_of("\r\n", from) - from);
        const size_t msg = line.rfind(kMsg);
        if (msg == std::string_view::npos || msg < kCode.size()) continue;
        const size_t code = line.rfind(kCode, msg - kCode.size());
        if (code == std::string_view::npos) continue;
        return MessageParts{line.substr(0, code),
                            line.substr(code + kCode.size(), msg - code - kCode.size()),
                            text.substr(from + msg + kMsg.size())};
    }
    return std::nullopt;
}

}  // namespace

std::map<std::string, std::string> TesselSDKUtil::stringToDictionary(const char* message) {
    std::map<std::string, std::string> map;
    if (!message) return map;
    try {
        const std::optional<MessageParts> parts = MatchMessage(message);
        if (!parts) throw std::runtime_error("no SDK message: " + std::string(message));
        map["what"] = parts->what;
        map["code"] = parts->code;
        map["msg"] = parts->msg;
    } catch (const std::exception& e) {
        std::cout << e.what() << " Exception caught." << std::endl;
        map["what"] = "1000";
        map["code"] = "1000";
        map["msg"] = "default1000";
    }
    return map;
}

std::string TesselSDKUtil::dictionaryToString(const StringMap* maps) {
    if (!maps || maps->empty()) return {};
    std::string text;
    std::string lengths;
    bool hasSeparator = false;
    for (const auto& [key, value] : *maps) {
        if (!text.empty()) text += '&';
        text += key + "=" + value;
        if (!lengths.empty()) lengths += '|';
        lengths += std::to_string(text.size());
        hasSeparator = hasSeparator || value.find_first_of("&=") != std::string::npos;
    }
    if (hasSeparator) text += "&" + KeySplit + "=" + lengths;
    return text;
}

std::string TesselSDKUtil::Base64Encode(std::string_view value) {
    return value.empty() ? std::string() : UtilCrypt::Base64Encode(value);
}

std::string TesselSDKUtil::Base64Decode(std::string_view value) {
    if (value.empty()) return {};
    return UtilCrypt::Base64Decode(value).value_or(std::string());
}

}  // namespace dh
