#pragma once
// A script-driven login over the SDK events: initialise, log in (or take the SDK's user when
// one is logged in), log in again after a logout, switch user.
#include <cstdint>
#include <string>

#include "core/Handler.h"
#include "engine/core/Routine.h"
#include "engine/core/Services.h"

namespace dh {

class LoginSDKManager {
  public:
    static LoginSDKManager& Instance();

    // Registers the SDK handlers (again: replaces).
    void Init();
    // Initialises the SDK, then waits until bDone.
    engine::Routine InitQuenSDK();
    void SwitchUser();

    void OnInitComplete(int32_t retCode);
    void OnLoginCompleteWithType(int32_t retCode, std::string eventType, std::string json);
    void OnLogoutComplete(int32_t retCode);

    std::string loginDataJson;
    bool bDone = false;

  private:
    friend class engine::Services;
    LoginSDKManager();

    Handler<int32_t> initHandler_, logoutHandler_;
    Handler<int32_t, std::string, std::string> loginHandler_;
};

}  // namespace dh
