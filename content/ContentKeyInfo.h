#pragma once
// The content server's base URL as the catalogs' remote locations write it: catalogs name it
// with the placeholder "{ContentKeyInfo.appCDN}".
#include <string>

namespace dh {

class ContentKeyInfo {
  public:
    static inline std::string appCDN;
    static constexpr const char* kPlaceholder = "ContentKeyInfo.appCDN";
};

}  // namespace dh
