/*
 * Keeps a server-aligned clock and runs timers against it, with conversions between seconds, dates
 * and countdown texts alongside. InitTime pairs a server time with the device reading of the same
 * moment, and Now() adds the device seconds elapsed since. Timers and countdowns measure against
 * Now(), so InitTime belongs before the first AddTimer; a later call moves the clock under timers
 * already waiting. Update polls the pool, OnTime compares the clock with the due time, and EndTime
 * fires the callback and either ends or re-arms the timer.
 */
#include "core/TimeMgr.h"

#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

// Whole-number text with optional surrounding spaces and sign; anything else reads as 0.
int ParseIntOrZero(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12a" stops early and gives 0, as does a number too large
    // for int.
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The end of the text counts as a separator, so empty text gives one empty part and "1--2" gives
// three. The parts are views into text and must not outlive it.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

// ---------------------------------------------------------------- MyTimer

void MyTimer::Init(int32_t newId) {
    id = newId;
    // timeStep is the absolute due time and timeTick the wait derived from it: due at 1005 with
    // the clock at 1000 gives 5, which is also the period of a loop. A wait of zero or less fires
    // at once.
    timeTick = timeStep - TimeMgr::Instance().Now();
    if (timeTick > 0) return;
    EndTime(TimeMgr::Instance().Now());
}

void MyTimer::OnTime() {
    if (end) return;
    int64_t now = TimeMgr::Instance().Now();
    if (now < timeStep) return;
    EndTime(now);
}

void MyTimer::EndTime(int64_t now) {
    if (callback) callback();
    if (!loop) {
        // Dropping the callback releases whatever it captured, even while someone still holds the
        // timer.
        callback = nullptr;
        end = true;
    }
    // The next due time counts from the actual firing, not the planned one: period 5, due at 1005
    // but polled at 1007, is next due at 1012.
    timeStep = now + timeTick;
}

// ---------------------------------------------------------------- TimeMgr

TimeMgr& TimeMgr::Instance() {
    // Timers ask for the instance on every poll: the engine's services keep a handle to it.
    struct Cached {
        engine::Ref<TimeMgr> instance;
    };
    engine::Ref<TimeMgr>& cached = engine::Services::Current().Get<Cached>().instance;
    // A component already being destroyed is passed over, so the lookup below runs again and
    // refreshes the handle.
    if (TimeMgr* live = cached.Get(); live && !live->IsDestroying()) return *live;
    auto& engine = engine::Engine::Current();
    engine::GameObject* holder = engine.Find("TimeMgr");
    if (!holder) {
        holder = engine.CreateGameObject("TimeMgr");
        engine::GameObject::DontDestroyOnLoad(holder);
    }
    TimeMgr* instance = holder->GetComponent<TimeMgr>();
    if (!instance) instance = holder->AddComponent<TimeMgr>();
    cached = instance;
    return *instance;
}

int64_t TimeMgr::seconds() const {
    const double utc = engine::Engine::Current().WallClock();
    if (const auto second = static_cast<int64_t>(std::floor(utc)); second != offsetSecond_) {
        offset_ = LocalZoneOffsetSeconds(second);
        offsetSecond_ = second;
    }
    const double local = utc + static_cast<double>(offset_);
    // Local time is measured from an epoch eight hours late, so the result equals UTC epoch
    // seconds only in a UTC+8 zone. Elsewhere it is shifted, but Now() subtracts LocalTime, which
    // carries the same shift while the offset stays unchanged.
    return static_cast<int64_t>(std::nearbyint(local - UnixEpochLocal.EpochSeconds()));
}

void TimeMgr::InitTime(int64_t tick) {
    LocalTime = seconds();
    // A tick of 0 means no server time: Now() then follows the device clock.
    ServerTime = tick != 0 ? tick : LocalTime;
}

int64_t TimeMgr::Now() const {
    return seconds() + ServerTime - LocalTime;
}

std::shared_ptr<ITimer> TimeMgr::AddTimer(bool loop, int64_t timeStep,
                                          std::function<void()> callback) {
    auto timer = std::make_shared<MyTimer>(std::move(callback), loop, timeStep + Now());
    ++timeUUID;
    timer->Init(timeUUID);  // a timer that is already due fires here
    // The timer joins the pool after Init, so a callback fired there cannot remove its own timer
    // through DelTimer.
    timerPool.push_back(timer);
    return timer;
}

void TimeMgr::AddTimer(std::shared_ptr<ITimer> timer) {
    if (!timer) return;
    ++timeUUID;
    timer->Init(timeUUID);
    timerPool.push_back(std::move(timer));
}

void TimeMgr::DelTimer(int32_t id) {
    for (auto it = timerPool.begin(); it != timerPool.end(); ++it) {
        if ((*it)->GetID() == id) {
            timerPool.erase(it);
            return;
        }
    }
}

void TimeMgr::Update() {
    // The frame that reaches 0.1 only accumulates and the next one polls: with frames of 0.04 s,
    // the third reaches 0.12 and the fourth runs the pass.
    if (tickUpdate < 0.1f) {
        tickUpdate += engine::Engine::Current().GetTime().deltaTime;
        return;
    }
    tickUpdate = 0;
    dels.clear();
    // Index walk: a timer appended during the pass is visited in the same pass.
    for (size_t i = 0; i < timerPool.size(); ++i) {
        // The copy keeps the timer alive if its callback deletes it or makes the pool reallocate.
        std::shared_ptr<ITimer> timer = timerPool[i];
        if (timer->IsEnd())
            dels.push_back(timer->GetID());
        else
            timer->OnTime();
    }
    // Ended timers are removed after the walk, so their removal does not shift the indices in use.
    for (int32_t id : dels) DelTimer(id);
}

int64_t TimeMgr::GetCountDown(int64_t endTime) const {
    int64_t left = endTime - Now();
    return left < 0 ? 0 : left;
}

bool TimeMgr::TryGetCountDown(int64_t endTime, int32_t& day, int32_t& hour) const {
    int64_t remaining = endTime - Now();
    if (remaining <= 0) {
        day = hour = 0;
        return false;
    }
    day = static_cast<int32_t>(remaining / 86400);
    // Minutes are dropped: 93784 seconds left give 1 day and 2 hours, and under an hour gives 0
    // and 0 with true.
    hour = static_cast<int32_t>(remaining % 86400 / 3600);
    return true;
}

std::string TimeMgr::GetCountDownStr(int64_t date) {
    int64_t now = Instance().Now();
    if (now >= date) return "";
    int64_t remaining = date - now;
    int64_t r = remaining % 86400;
    // A last part-hour shows as 1 instead of 0: 1800 seconds left read as 0 days 1 hour, while
    // 5400 still round down to 1.
    int64_t hours = (r >= 1 && r <= 3599) ? 1 : r / 3600;
    return std::to_string(remaining / 86400) + "天" + std::to_string(hours) + "小时";
}

DateTime TimeMgr::ToDateTime(int64_t sec) {
    return DateTime::FromEpochSeconds(static_cast<double>(sec), DateTime::Kind::Utc);
}

std::string TimeMgr::ToString(int64_t sec, bool s) {
    return ToDateTime(sec).ToLocalTime().ToString(s);
}

DateTime TimeMgr::TicketToDateTime(int64_t sec) {
    return UnixEpochLocal.AddSeconds(static_cast<double>(sec));
}

std::optional<DateTime> TimeMgr::FromString(std::string_view str) {
    return DateTime::Parse(str);
}

int64_t TimeMgr::ToSecond(const DateTime& dt) {
    return static_cast<int64_t>(std::nearbyint(dt.EpochSeconds() - UnixEpoch.EpochSeconds()));
}

int64_t TimeMgr::ToSecond(std::string_view str, char spiltSym) {
    std::optional<int64_t> seconds = TryToSecond(str, spiltSym);
    if (!seconds) engine::Log::Error("TimeMgr.ToSecond: not a valid date: " + std::string(str));
    return seconds.value_or(0);
}

std::optional<int64_t> TimeMgr::TryToSecond(std::string_view str, char spiltSym) {
    std::vector<std::string_view> parts = SplitAt(str, spiltSym);
    // Too few parts give 0 rather than nullopt, so ToSecond logs nothing for them. The parts are
    // year, month, day, hour and minute; further ones are ignored.
    if (parts.size() < 5) return 0;
    int values[5];
    for (int i = 0; i < 5; ++i) values[i] = ParseIntOrZero(parts[i]);
    auto local = DateTime::FromParts(values[0], values[1], values[2], values[3], values[4], 0,
                                     DateTime::Kind::Local);
    if (!local) return std::nullopt;
    return static_cast<int64_t>(std::trunc(local->ToUniversalTime().EpochSeconds()));
}

int64_t TimeMgr::DateTimeToTicket(const DateTime& dt) {
    // Fractions are cut here, while ToSecond(const DateTime&) rounds to the nearest second: 1.7
    // gives 1 here and 2 there.
    return static_cast<int64_t>(std::trunc(dt.ToUniversalTime().EpochSeconds()));
}

}  // namespace dh
