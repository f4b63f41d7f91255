#pragma once
// A calendar date and time with second resolution (plus a fraction), and what zone it means.
// Conversions between local time and UTC use the device's time zone (TZ).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dh {

class DateTime {
  public:
    enum class Kind { Unspecified, Utc, Local };

    DateTime() = default;
    // Nullopt when a part is out of range (month 0, day 31 of April, ...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0,
                                             Kind kind = Kind::Unspecified);
    // The wall-clock reading `seconds` after 1970-01-01 00:00:00 of the same kind.
    static DateTime FromEpochSeconds(double seconds, Kind kind = Kind::Unspecified);

    // Seconds since 1970-01-01 00:00:00 of the same wall clock (no zone conversion).
    double EpochSeconds() const { return seconds_; }
    Kind GetKind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    DateTime AddSeconds(double seconds) const {
        return FromEpochSeconds(seconds_ + seconds, kind_);
    }
    // Local → UTC and back with the device's zone; Unspecified counts as local for ToUniversal
    // and as UTC for ToLocal.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
    std::string ToString(bool withTime) const;
    // Reads "yyyy-MM-dd[ HH:mm[:ss]]", also with '/' between date parts or 'T' before the time.
    static std::optional<DateTime> Parse(std::string_view text);

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.seconds_ == b.seconds_ && a.kind_ == b.kind_;
    }

  private:
    DateTime(double seconds, Kind kind) : seconds_(seconds), kind_(kind) {}
    double seconds_ = 0;
    Kind kind_ = Kind::Unspecified;
};

// Offset of the device's zone from UTC at the given UTC instant, in seconds.
int64_t LocalZoneOffsetSeconds(int64_t utcEpochSeconds);

}  // namespace dh
