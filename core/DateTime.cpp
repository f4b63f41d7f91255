/*
 * Converts between a count of seconds since 1970-01-01 and calendar fields, text and another zone
 * kind. A DateTime stores that count and its kind; the field getters and ToString break it down
 * afresh through ToCivil, while Parse passes its numbers to FromParts for the range checks. Zone
 * conversion shifts the count by LocalZoneOffsetSeconds and sets the new kind, so the calendar
 * code knows nothing of zones.
 */
#include "core/DateTime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace dh {
namespace {

using namespace std::chrono;

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil ToCivil(double seconds) {
    int64_t whole = static_cast<int64_t>(std::floor(seconds));
    // Rounds down for negative counts too, where plain division would round towards zero, so
    // `rest` stays within 0 to 86399. For -1, days is -((1 + 86399) / 86400) = -1 and rest is
    // 86399, which reads 1969-12-31 23:59:59.
    int64_t days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    int64_t rest = whole - days * 86400;
    year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest % 3600 / 60),
            static_cast<int>(rest % 60)};
}

}  // namespace

int64_t LocalZoneOffsetSeconds(int64_t utcEpochSeconds) {
    time_t t = static_cast<time_t>(utcEpochSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // Positive east of UTC and including daylight saving, so adding it to UTC gives local time.
    return local.tm_gmtoff;
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second, Kind kind) {
    year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                       std::chrono::day{static_cast<unsigned>(day)}};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || !ymd.ok())
        return std::nullopt;
    // Second 60 is refused, so a leap second cannot be expressed.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    double days = sys_days{ymd}.time_since_epoch().count();
    // For 1970-01-02 01:00:00, days is 1 and the count is 86400 + 3600 = 90000.
    return DateTime(days * 86400.0 + hour * 3600 + minute * 60 + second, kind);
}

DateTime DateTime::FromEpochSeconds(double seconds, Kind kind) {
    return DateTime(seconds, kind);
}

int DateTime::Year() const {
    return ToCivil(seconds_).year;
}
int DateTime::Month() const {
    return ToCivil(seconds_).month;
}
int DateTime::Day() const {
    return ToCivil(seconds_).day;
}
int DateTime::Hour() const {
    return ToCivil(seconds_).hour;
}
int DateTime::Minute() const {
    return ToCivil(seconds_).minute;
}
int DateTime::Second() const {
    return ToCivil(seconds_).second;
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == Kind::Utc) return *this;
    // Find the UTC instant whose local reading is this one (two passes settle DST edges).
    double guess = seconds_ - LocalZoneOffsetSeconds(static_cast<int64_t>(std::floor(seconds_)));
    // The first pass looks up the offset as if the local reading were UTC, which can land on the
    // wrong side of a switch. If the offset goes from 3600 to 7200 at T, the reading T + 3000
    // first gives T - 4200, then T - 600 with the right offset.
    guess = seconds_ - LocalZoneOffsetSeconds(static_cast<int64_t>(std::floor(guess)));
    return DateTime(guess, Kind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == Kind::Local) return *this;
    return DateTime(seconds_ + LocalZoneOffsetSeconds(static_cast<int64_t>(std::floor(seconds_))),
                    Kind::Local);
}

std::string DateTime::ToString(bool withTime) const {
    Civil c = ToCivil(seconds_);
    if (!withTime) return fmt::format("{:04}-{:02}-{:02}", c.year, c.month, c.day);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour,
                       c.minute, c.second);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (i < text.size() && count < 6) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        int value = 0;
        size_t digits = 0;
        // Five digits at most keep `value` well inside an int; a sixth is then taken as a
        // separator and refused.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5) {
            value = value * 10 + (text[i++] - '0');
            ++digits;
        }
        parts[count++] = value;
        if (i == text.size()) break;
        char sep = text[i];
        // `count` already includes the part just read: after the year it is 1, after the day 3.
        bool dateSep = count < 3 && (sep == '-' || sep == '/');
        bool dateTimeSep = count == 3 && (sep == ' ' || sep == 'T');
        bool timeSep = count > 3 && sep == ':';
        if (!dateSep && !dateTimeSep && !timeSep) return std::nullopt;
        ++i;
    }
    // Four parts would be an hour without minutes, which is refused; with five the second stays 0.
    if (i != text.size() || (count != 3 && count != 5 && count != 6)) return std::nullopt;
    return FromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

}  // namespace dh
