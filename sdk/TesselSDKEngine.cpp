/*
 * Carries SDK traffic in two directions. Results arrive through the functions ending in Result and
 * through ImmediateMessage, which pick a handler list and run it with Raise; requests leave
 * through the forwarding functions, which go to the facade that Instance() returns. Both
 * directions start at Get(), so the lists and the cached facade come from the services of the
 * engine current at the call. Codes and JSON texts pass through unread, and no result is stored
 * here.
 */
#include "sdk/TesselSDKEngine.h"

#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "sdk/TesselSDK.h"

namespace dh {

namespace {

// Runs the handlers one after another on the calling thread, so a result function returns only
// after the last of them. Nothing is caught here: an exception that leaves a handler ends the loop
// and the remaining ones are not run.
template <class L, class... A>
void Raise(L& list, const A&... args) {
    // The loop walks the snapshot, not the list itself, and this local keeps hold of it until the
    // last handler has returned.
    auto handlers = list.Snapshot();
    for (const auto& h : *handlers) h(args...);
}

}  // namespace

// The reference belongs to the engine current at the call; fetch it again rather than keep it
// across an engine change.
TesselSDKEngine::Events& TesselSDKEngine::Get() {
    return engine::Services::Current().Get<Events>();
}

TesselSDK* TesselSDKEngine::Instance() {
    Events& e = Get();
    // The cache sits in Events and not in a static, so a new engine begins with null and asks for
    // the facade again.
    if (!e._basePlatform) e._basePlatform = TesselSDK::Instance();
    return e._basePlatform;
}

void TesselSDKEngine::InitResult(int32_t retCode) {
    Raise(OnInitComplete(), retCode);
}

// Handlers of OnLoginCompleteWithType receive this text as it stands, so changing a string here
// changes what they are given.
std::string TesselSDKEngine::LoginTypeName(int32_t what) {
    switch (what) {
        case 1:
            return "KORVANE_LOGIN";
        case 25:
            return "KORVANE_SCANCODE_LOGIN";
        case 33:
            return "KORVANE_ACCOUNT_BIND";
        case 34:
            return "KORVANE_REALNAME_AUTH";
        case 38:
            return "KORVANE_THIRD_PARY_LOGIN";
        default:
            return "UNKNOWN";
    }
}

// The typed list runs to its end before the plain one is read, and a handler added to both is
// called twice. With `what` 25 the first list gets (retCode, "KORVANE_SCANCODE_LOGIN", json), the
// second (retCode, json).
void TesselSDKEngine::LoginResult(int32_t retCode, const std::string& json, int32_t what) {
    Raise(OnLoginCompleteWithType(), retCode, LoginTypeName(what), json);
    Raise(OnLoginComplete(), retCode, json);
}

void TesselSDKEngine::PayResult(int32_t retCode, const std::string& orderJson) {
    Raise(OnPayComplete(), retCode, orderJson);
}
void TesselSDKEngine::LogoutResult(int32_t retCode) {
    Raise(OnLogoutComplete(), retCode);
}
void TesselSDKEngine::QuitGameResult(int32_t retCode) {
    Raise(OnQuitGameButtonComplete(), retCode);
}
void TesselSDKEngine::OfflineLoginResult(int32_t retCode, const std::string& json) {
    Raise(OnOfflineLoginComplete(), retCode, json);
}
void TesselSDKEngine::CheckActivedResult(int32_t retCode) {
    Raise(OnCheckActivedComplete(), retCode);
}
void TesselSDKEngine::ActivedResult(int32_t retCode, const std::string& json) {
    Raise(OnActiveResultComplete(), retCode, json);
}
void TesselSDKEngine::MobileCodeResult(int32_t retCode, const std::string& json) {
    Raise(OnMobileCodeComplete(), retCode, json);
}
void TesselSDKEngine::CallFunctionResult(int32_t retCode, const std::string& json) {
    Raise(OnCallFunctionComplete(), retCode, json);
}
void TesselSDKEngine::ShareResult(int32_t retCode, const std::string& json) {
    Raise(OnShareComplete(), retCode, json);
}
void TesselSDKEngine::PushResult(int32_t retCode, const std::string& json) {
    Raise(OnPushComplete(), retCode, json);
}
void TesselSDKEngine::RecordResult(int32_t retCode, const std::string& json) {
    Raise(OnRecordComplete(), retCode, json);
}
void TesselSDKEngine::VoiceResult(int32_t retCode, const std::string& json) {
    Raise(OnVoiceComplete(), retCode, json);
}
void TesselSDKEngine::BarrageResult(int32_t retCode, const std::string& json) {
    Raise(OnBarrageComplete(), retCode, json);
}
void TesselSDKEngine::ImmediateMessage(const std::string& json) {
    Raise(OnImmediateMessage(), json);
}

// Like the forwarders below, this uses the pointer from Instance() at once, so the facade must be
// obtainable by then.
void TesselSDKEngine::InitQuenSDK(const std::string& gameId, const std::string& gameName,
                                  bool isLandScape) {
    Instance()->InitQuenSDK(gameId, gameName, isLandScape);
}
void TesselSDKEngine::EnableDebugQuen() {
    Instance()->EnableDebugQuen();
}
bool TesselSDKEngine::IsLogined() {
    return Instance()->IsLogined();
}
std::string TesselSDKEngine::GetUserInfo() {
    return Instance()->GetUserInfo();
}
void TesselSDKEngine::SwitchUser() {
    Instance()->SwitchUser();
}
void TesselSDKEngine::OpenBaseWeb(const std::string& url) {
    Instance()->OpenBaseWeb(url);
}
std::string TesselSDKEngine::GetQuenAccountList() {
    return Instance()->GetQuenAccountList();
}

void TesselSDKEngine::LoginExtend(int32_t type, const TesselSDKUtil::StringMap& maps) {
    // The log line holds the type and the literal word "maps", not the entries.
    LogUtility::Log("LoginExtend:", type, "maps");
    Instance()->LoginExtend(type, maps);
}

void TesselSDKEngine::SendMobileCode(const std::string& mobile,
                                     const TesselSDKUtil::StringMap& /*maps*/) {
    LogUtility::Log("mobile:", mobile);
    Instance()->SendMobileCode(mobile, {});
}

}  // namespace dh
