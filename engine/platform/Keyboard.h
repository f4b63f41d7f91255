#pragma once
// Key state of the device. The host (or a test) reports each key as it goes down; the key then
// reads as pressed down for the rest of that frame. Key codes are the engine's key code numbers.
#include <cstdint>

namespace dh::engine {

class Keyboard {
  public:
    // `keyCode` went down during the current frame.
    static void PressDown(int32_t keyCode);
    // True when `keyCode` went down during the current frame.
    static bool GetKeyDown(int32_t keyCode);
};

}  // namespace dh::engine
