/*
 * Keeps the player's language in step with the stored preference and reads the device clock.
 * Langue takes the stored text first and falls back to the system language, mapped to one of the
 * language codes; the instance belongs to the current engine.
 */
#include "gamecenter/UserInfo.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"

namespace dh {
namespace {

constexpr const char* kLanguageKey = "Language";

std::string FromSystemLanguage(engine::SystemLanguage language) {
    using L = engine::SystemLanguage;
    switch (language) {
        case L::Chinese:
        case L::ChineseSimplified:
            return UserInfo::Language_CN;
        case L::ChineseTraditional:
            return UserInfo::Language_TW;
        case L::German:
            return UserInfo::Language_DE;
        case L::Indonesian:
            return UserInfo::Language_IND;
        case L::Japanese:
            return UserInfo::Language_JP;
        case L::Korean:
            return UserInfo::Language_KO;
        case L::Portuguese:
            return UserInfo::Language_PTBR;
        case L::Spanish:
            return UserInfo::Language_ES;
        // A system language without a case above reads as English.
        default:
            return UserInfo::Language_EN;
    }
}

}  // namespace

UserInfo& UserInfo::Instance() {
    return engine::Services::Current().Get<UserInfo>();
}

std::string UserInfo::Langue() {
    std::string stored = engine::Preferences::GetString(kLanguageKey, "");
    // Even with a cached value the preference is read again, so a change written straight to the
    // store shows here.
    if (!langue.empty()) {
        langue = stored;
        return langue;
    }
    // With nothing stored, a Korean system stores "ko-kr"; later changes of the system language
    // then have no effect.
    langue = !stored.empty() ? stored : FromSystemLanguage(engine::Device::SystemLanguage());
    engine::Preferences::SetString(kLanguageKey, langue);
    engine::Preferences::Save();
    return langue;
}

void UserInfo::SetLangue(const std::string& value) {
    langue = value;
    engine::Preferences::SetString(kLanguageKey, value);
}

int64_t UserInfo::TimeStamp() {
    return static_cast<int64_t>(std::floor(engine::Engine::Current().WallClock()));
}

}  // namespace dh
