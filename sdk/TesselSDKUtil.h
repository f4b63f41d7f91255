#pragma once
// The SDK's text formats: result messages "what=…&code=…&msg=…" in, string maps out (with the
// length list when a value holds a separator), and Base64 of UTF-8 text.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dh {

class TesselSDKUtil {
  public:
    // A string map in its entries' order.
    using StringMap = std::vector<std::pair<std::string, std::string>>;

    static inline const std::string TESSELSDK_PLATFORM = "TesselSDKProtocol";
    static inline const std::string KeySplit = "<<<<keysplit>>>>";

    // The entries "what", "code" and "msg"; the defaults 1000/1000/"default1000" when the text
    // does not match. An absent message (null) gives an empty map.
    static std::map<std::string, std::string> stringToDictionary(const char* message);
    static std::string dictionaryToString(const StringMap* maps);
    static std::string dictionaryToString(const StringMap& maps) {
        return dictionaryToString(&maps);
    }
    static std::string Base64Encode(std::string_view value);
    static std::string Base64Decode(std::string_view value);
};

}  // namespace dh
