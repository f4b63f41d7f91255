#pragma once
// The loading screen as the content update sees it. The boot component (GameLaunch) owns the
// screen and registers itself here when it starts; the pre-download writes its progress
// through it.
#include <string_view>

namespace dh {

class ILaunchScreen {
  public:
    virtual ~ILaunchScreen() = default;
    // Writes the step label, the percentage label and the bar's fill amount.
    virtual void WriteLoading(std::string_view step, std::string_view percent, float fill) = 0;

    // The running boot component's screen (null before it started).
    static ILaunchScreen* Current() { return current_; }
    static void SetCurrent(ILaunchScreen* screen) { current_ = screen; }

  private:
    static inline ILaunchScreen* current_ = nullptr;
};

}  // namespace dh
