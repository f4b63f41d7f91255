#pragma once
// The standard values of analytics fields.
#include <string>

#include "core/DateTime.h"

namespace dh {

class QuenEventField {
  public:
    static std::string GetZoneId() { return "1"; }
    static std::string GetChannelId() { return "1"; }
    // The app id of the active application profile.
    static std::string GetGameId();
    // Windows editor "7", iOS "2", Android "1", anything else "0".
    static std::string GetPlatformID();
    // 1970-01-01 in local time, computed once.
    static const DateTime& DateTime1970();
};

}  // namespace dh
