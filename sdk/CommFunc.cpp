/*
 * Converts between Unix seconds and local date-times, and passes a user id to the crash reporter,
 * as a component found or made on a named object. Both conversions measure from the same local
 * epoch.
 */
#include "sdk/CommFunc.h"

#include <cmath>

#include "core/LogUtility.h"
#include "engine/core/GameObject.h"
#include "engine/platform/CrashReporter.h"

namespace dh {
namespace {

DateTime LocalEpoch() {
    return DateTime::FromEpochSeconds(0, DateTime::Kind::Utc).ToLocalTime();
}

}  // namespace

CommFunc& CommFunc::Instance() {
    engine::GameObject* holder = engine::GameObject::Find(HolderName);
    if (!holder) holder = engine::GameObject::Create(HolderName);
    if (CommFunc* existing = holder->GetComponent<CommFunc>()) return *existing;
    return *holder->AddComponent<CommFunc>();
}

DateTime CommFunc::ConvertLongToDateTime(int64_t timeStamp) {
    return LocalEpoch().AddSeconds(static_cast<double>(timeStamp));
}

int64_t CommFunc::ConvertDateTimeToLong(const DateTime& time) {
    // Truncation goes toward zero: 1.9 gives 1 and -1.9 gives -1.
    return static_cast<int64_t>(std::trunc(time.EpochSeconds() - LocalEpoch().EpochSeconds()));
}

void CommFunc::SetCrashReportUserId(const std::string& uid) {
    engine::CrashReporter::Instance().SetUserId(uid);
    LogUtility::Log("SetCrashReportUserId success: ", uid);
}

}  // namespace dh
