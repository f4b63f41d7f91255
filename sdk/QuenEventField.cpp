/*
 * Supplies analytics field values from the version profile, the running device and a cached
 * local-time epoch.
 */
#include "sdk/QuenEventField.h"

#include "content/VersionManager.h"
#include "engine/platform/Device.h"

namespace dh {

std::string QuenEventField::GetGameId() {
    return VersionManager::Instance().GetAppID();
}

std::string QuenEventField::GetPlatformID() {
    using engine::Device;
    using engine::RuntimePlatform;
    const RuntimePlatform platform = Device::Platform();
    // An editor on another platform falls through to the tests below.
    if (Device::IsEditor() && platform == RuntimePlatform::WindowsPlayer) return "7";
    if (platform == RuntimePlatform::IPhonePlayer) return "2";
    if (platform == RuntimePlatform::Android) return "1";
    return "0";
}

const DateTime& QuenEventField::DateTime1970() {
    // The first call fixes the local offset for the rest of the run.
    static const DateTime epoch = DateTime::FromEpochSeconds(0, DateTime::Kind::Utc).ToLocalTime();
    return epoch;
}

}  // namespace dh
