#pragma once
// The player's language and the device clock.
#include <cstdint>
#include <string>

namespace dh {

class UserInfo {
  public:
    static inline const std::string Language_CN = "zh-cn";
    static inline const std::string Language_TW = "zh-tw";
    static inline const std::string Language_EN = "en";
    static inline const std::string Language_RU = "ru";
    static inline const std::string Language_KO = "ko-kr";
    static inline const std::string Language_JP = "jp";
    static inline const std::string Language_PTBR = "ptbr";
    static inline const std::string Language_DE = "de";
    static inline const std::string Language_ES = "es";
    static inline const std::string Language_IND = "ind";

    static UserInfo& Instance();

    // The stored preference "Language"; without one, the system language decides and is
    // stored (and the store saved).
    std::string Langue();
    // Caches and writes "Language" (not saved).
    void SetLangue(const std::string& value);
    // Current Unix time from the device clock, whole seconds.
    static int64_t TimeStamp();
    int32_t UsedTime() const { return UsedTime_; }

    std::string langue;

  private:
    int32_t UsedTime_ = 0;
};

}  // namespace dh
