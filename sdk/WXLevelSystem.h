#pragma once
// The mini-game platform's level settings: a fixed level and a frame rate of 50.
#include <cstdint>

#include "engine/core/Services.h"

namespace dh {

class WXLevelSystem {
  public:
    static inline int32_t curLevel = 3;

    static WXLevelSystem& Instance() { return engine::Services::Current().Get<WXLevelSystem>(); }
    // Sets curLevel to 3 and the target frame rate to 50.
    void Init();

  private:
    friend class engine::Services;
    WXLevelSystem() = default;
};

}  // namespace dh
