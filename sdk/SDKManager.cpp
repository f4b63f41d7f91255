#include "sdk/SDKManager.h"

#include "engine/platform/Preferences.h"

namespace dh {

SDKManager& SDKManager::Instance() {
    static SDKManager instance;
    return instance;
}

std::string SDKManager::LoginMode() {
    if (isSetPrefs) return mLoginMode;
    return engine::Preferences::GetString(Prefs_LoginMode, "");
}

void SDKManager::SetLoginMode(const std::string& mode) {
    mLoginMode = mode;
    isSetPrefs = true;
    engine::Preferences::SetString(Prefs_LoginMode, mode);
    engine::Preferences::Save();
}

void SDKManager::ResetLoginModeCache() {
    mLoginMode.clear();
    isSetPrefs = false;
}

}  // namespace dh
