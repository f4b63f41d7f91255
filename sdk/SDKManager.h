#pragma once
// The game's use of the platform SDK: login mode, login result and the login and payment
// signals. (Payment preparation and SDK initialisation join this class with the SDK bridge.)
#include <cstdint>
#include <string>

#include "core/Signal.h"

namespace dh {

class SDKManager {
public:
    // No argument; raised when the session becomes invalid.
    class LoginStateChangeSignal : public Signal<> {};
    // 0 = order confirmed, 1 = payment failed.
    class PayCompleteSignal : public Signal<int32_t> {};

    static inline const std::string LOGINMODE_WXMINIGAME = "WXMINIGAME";
    static inline const std::string DeviceMode = "Device";
    static inline const std::string Prefs_LoginMode = "GuanFang.LoginMode";

    // One per engine (one of its services), with the cached login mode.
    static SDKManager& Instance();

    // The cached mode once set in this run; before that the stored preference, read each time.
    static std::string LoginMode();
    // Caches, writes the preference and saves the store.
    static void SetLoginMode(const std::string& mode);

    // No SDK user session on this platform.
    static bool IsLogined() { return false; }
    int32_t GetPlatformId() const { return 1; }

    std::string OpenId;
    bool bDone = false;
    std::string loginCompleteJson;  // the SDK's login result: JSON with "entity" and "sign"

private:
    std::string mLoginMode;
    bool isSetPrefs = false;
};

}  // namespace dh
