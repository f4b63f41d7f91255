#include "sdk/TesselSDKUtil.h"

#include <iostream>
#include <regex>

#include "core/UtilCrypt.h"

namespace dh {

std::map<std::string, std::string> TesselSDKUtil::stringToDictionary(const char* message) {
    std::map<std::string, std::string> map;
    if (!message) return map;
    try {
        // ECMAScript "." stops at line breaks; the msg group takes every character.
        static const std::regex pattern("what=(.*)&code=(.*)&msg=([\\s\\S]*)");
        std::cmatch match;
        if (!std::regex_search(message, match, pattern))
            throw std::runtime_error("no SDK message: " + std::string(message));
        map["what"] = match[1].str();
        map["code"] = match[2].str();
        map["msg"] = match[3].str();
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
