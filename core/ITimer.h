#pragma once
// The timers TimeMgr runs against the server clock.
#include <cstdint>
#include <functional>

namespace dh {

class ITimer {
  public:
    virtual ~ITimer() = default;
    virtual void Init(int32_t id) = 0;
    virtual void OnTime() = 0;
    virtual bool IsEnd() const = 0;
    virtual int32_t GetID() const = 0;
    virtual void Stop() = 0;
};

// Fires `callback` at server second `timeStep`; a looping timer re-arms from the moment it fired.
class MyTimer : public ITimer {
  public:
    MyTimer(std::function<void()> onTime, bool looping, int64_t firstFiring)
        : loop(looping), timeStep(firstFiring), callback(std::move(onTime)) {}

    void Init(int32_t id) override;
    void OnTime() override;
    bool IsEnd() const override { return end; }
    int32_t GetID() const override { return id; }
    void Stop() override { end = true; }
    // Fire now, as if due at server time `now`.
    void EndTime(int64_t now);

    bool loop = false;
    int64_t timeStep = 0;  // server second of the next firing
    int32_t id = 0;
    bool end = false;
    std::function<void()> callback;
    int64_t timeTick = 0;  // interval in seconds
};

}  // namespace dh
