#pragma once
// The server clock (an offset from the device clock), second-resolution timers polled every
// 0.1 s of frame time, and conversions between epoch seconds, dates and display texts.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/ITimer.h"
#include "engine/core/Component.h"

namespace dh {

class TimeMgr : public engine::Component {
  public:
    static inline const DateTime UnixEpoch = DateTime::FromEpochSeconds(0);
    static inline const DateTime UnixEpochLocal = DateTime::FromEpochSeconds(8 * 3600);

    // The component on the object "TimeMgr"; the object is found by name or created (and kept
    // across scene changes), the component added when missing.
    static TimeMgr& Instance();

    void InitTime(int64_t tick);
    // The current server time in epoch seconds.
    int64_t Now() const;

    std::shared_ptr<ITimer> AddTimer(bool loop, int64_t timeStep, std::function<void()> callback);
    void AddTimer(std::shared_ptr<ITimer> timer);
    void DelTimer(int32_t id);

    int64_t GetCountDown(int64_t endTime) const;
    bool TryGetCountDown(int64_t endTime, int32_t& day, int32_t& hour) const;
    static std::string GetCountDownStr(int64_t date);

    static DateTime ToDateTime(int64_t sec);
    static std::string ToString(int64_t sec, bool s);
    static DateTime TicketToDateTime(int64_t sec);
    // Parses with a fixed, culture-free format (see DateTime::Parse); nullopt when it does not
    // parse.
    static std::optional<DateTime> FromString(std::string_view str);
    static int64_t ToSecond(const DateTime& dt);
    // 0 (and an error logged) when the parts make no valid date, e.g. a month or day of 0.
    static int64_t ToSecond(std::string_view str, char spiltSym);
    // As ToSecond, with nullopt in place of an invalid date.
    static std::optional<int64_t> TryToSecond(std::string_view str, char spiltSym);
    static int64_t DateTimeToTicket(const DateTime& dt);

    float tickUpdate = 0;
    int64_t LocalTime = 0;
    int64_t ServerTime = 0;
    int32_t timeUUID = 0;
    std::vector<std::shared_ptr<ITimer>> timerPool;
    std::vector<int32_t> dels;

  protected:
    void Update() override;

  private:
    int64_t seconds() const;
    // The zone's offset is looked up once per wall-clock second: a lookup reads the zone rules,
    // and the timers ask for the time many times a frame.
    mutable int64_t offsetSecond_ = std::numeric_limits<int64_t>::min();
    mutable int64_t offset_ = 0;
};

}  // namespace dh
