#pragma once
// Small platform helpers for the game: Unix-time conversions in local time and the crash
// reporter's user id. A component of the object "GameManager" (made when missing).
#include <cstdint>
#include <string>

#include "core/DateTime.h"
#include "engine/core/Component.h"

namespace dh {

class CommFunc : public engine::Component {
  public:
    static inline const std::string HolderName = "GameManager";

    // The component on "GameManager", added (and the object made) when missing.
    static CommFunc& Instance();

    // Unix seconds → the local-time form of 1970-01-01 plus the seconds.
    static DateTime ConvertLongToDateTime(int64_t timeStamp);
    // Local date-time → whole seconds since the local-time form of 1970-01-01, truncated.
    static int64_t ConvertDateTimeToLong(const DateTime& time);

    // Hands the user id to the crash reporter, whose next reports carry it.
    void SetCrashReportUserId(const std::string& uid);
};

}  // namespace dh
