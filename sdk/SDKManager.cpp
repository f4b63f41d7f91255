#include "sdk/SDKManager.h"

#include "engine/core/Services.h"
#include "engine/platform/Preferences.h"

namespace dh {

SDKManager& SDKManager::Instance() {
    return engine::Services::Current().Get<SDKManager>();
}

std::string SDKManager::LoginMode() {
    const SDKManager& self = Instance();
    if (self.isSetPrefs) return self.mLoginMode;
    return engine::Preferences::GetString(Prefs_LoginMode, "");
}

void SDKManager::SetLoginMode(const std::string& mode) {
    SDKManager& self = Instance();
    self.mLoginMode = mode;
    self.isSetPrefs = true;
    engine::Preferences::SetString(Prefs_LoginMode, mode);
    engine::Preferences::Save();
}

}  // namespace dh
