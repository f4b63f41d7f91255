#pragma once
// A component that a timeline starts and stops along with itself.
namespace dh {

class ITimelineBindControl {
  public:
    virtual ~ITimelineBindControl() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

}  // namespace dh
