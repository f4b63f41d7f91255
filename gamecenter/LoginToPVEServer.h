#pragma once
// The login driver: SDK login with the SDK's signed login record, or device login, and the
// outcome the scripts wait for.
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"

namespace dh {

enum class PVEServerLoginState : int32_t { None = 0, Logining = 1, Success = 2, Failed = 3 };

class LoginToPVEServer : public engine::Component {
  public:
    // The component on the persistent object "LoginToPVEServer", created on first access.
    static LoginToPVEServer& Instance();

    // SDK login when the version manifest asks for it, else device login.
    void StartLogin();
    void LoginBySDK();
    void LoginByDevice();
    // The SDK finished its login: runs the SDK login when the scripts asked to wait for it.
    void SDKManager_LoginCompletedCallBack();

    bool bNeedWaitForLogin = false;
    PVEServerLoginState State = PVEServerLoginState::None;

  private:
    std::function<void()> OnSuccessHandler();
    std::function<void()> OnFailedHandler();
    void OnLoginSuccess();
    void OnLoginFailed();
};

}  // namespace dh
