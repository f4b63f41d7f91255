#pragma once
// The mini-game platform's user holder; inert on this platform (nothing raises its events).
#include <cstdint>
#include <string>

#include "core/ComponentSingleton.h"
#include "core/Signal.h"
#include "engine/core/Routine.h"

namespace dh {

class LocalUser : public Singleton<LocalUser> {
  public:
    class UpdateRankEvent : public Signal<int32_t, std::string, int32_t> {};
    class WxUserInfoEvent : public Signal<std::string, std::string> {};

    void Init() override { bDone = false; }
    // Both wait until the scripts set bDone.
    engine::Routine RequestWXUserInfo();
    engine::Routine RequireWXUserInfoByPrivacy();
    void Dispose() override {}

    bool bDone = false;
    UpdateRankEvent UpdateRank;
    WxUserInfoEvent WxUserInfoAction;
};

}  // namespace dh
