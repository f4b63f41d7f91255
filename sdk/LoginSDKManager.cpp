/*
 * Drives login through the SDK's events. The constructor registers the three handlers, and
 * InitQuenSDK starts the SDK and then polls bDone once a frame. The init event either takes the
 * user who is already logged in or starts a login, whose result arrives in
 * OnLoginCompleteWithType; both paths end by setting bDone. The account text is kept in
 * loginDataJson.
 */
#include "sdk/LoginSDKManager.h"

#include <nlohmann/json.hpp>

#include "content/VersionManager.h"
#include "core/LogUtility.h"
#include "sdk/TesselSDK.h"
#include "sdk/TesselSDKEngine.h"

namespace dh {

namespace {

// The user info text with every member but the open id masked, for the log.
std::string MaskedUserInfo(const std::string& json) {
    // With exceptions switched off, malformed text gives a discarded value, which fails the
    // is_object test below.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json, nullptr, false);
    // Empty text stays empty, so the log still shows that nothing arrived.
    if (!parsed.is_object()) return json.empty() ? json : "***";
    for (auto it = parsed.begin(); it != parsed.end(); ++it) it.value() = "***";
    return parsed.dump();
}

}  // namespace

LoginSDKManager::LoginSDKManager()
    : initHandler_(this, &LoginSDKManager::OnInitComplete),
      logoutHandler_(this, &LoginSDKManager::OnLogoutComplete),
      loginHandler_(this, &LoginSDKManager::OnLoginCompleteWithType) {
    Init();
}

LoginSDKManager& LoginSDKManager::Instance() {
    return engine::Services::Current().Get<LoginSDKManager>();
}

void LoginSDKManager::Init() {
    // Each handler is removed before it is added, so a repeated Init does not make one event run
    // it twice.
    TesselSDKEngine::OnInitComplete().RemoveLast(initHandler_);
    TesselSDKEngine::OnInitComplete().Append(initHandler_);
    TesselSDKEngine::OnLoginCompleteWithType().RemoveLast(loginHandler_);
    TesselSDKEngine::OnLoginCompleteWithType().Append(loginHandler_);
    TesselSDKEngine::OnLogoutComplete().RemoveLast(logoutHandler_);
    TesselSDKEngine::OnLogoutComplete().Append(logoutHandler_);
}

engine::Routine LoginSDKManager::InitQuenSDK() {
    const VersionManager& versions = VersionManager::Instance();
    TesselSDKEngine::Instance()->InitQuenSDK(versions.GetAppID(), versions.GetAppName(), false);
    TesselSDKEngine::Instance()->EnableDebugQuen();
    while (!bDone) co_await engine::Wait::NextFrame();
}

void LoginSDKManager::OnInitComplete(int32_t retCode) {
    if (retCode != 0) return;
    // With nobody logged in, bDone is left for the login event to set.
    if (!TesselSDKEngine::IsLogined()) {
        TesselSDKEngine::Instance()->Login(true, "");
        return;
    }
    loginDataJson = TesselSDKEngine::GetUserInfo();
    LogUtility::LogFormat("TesselSDKEngine.Instance.GetUserInfo = {0}",
                          MaskedUserInfo(loginDataJson));
    bDone = true;
}

void LoginSDKManager::OnLoginCompleteWithType(int32_t retCode, std::string /*eventType*/,
                                              std::string json) {
    if (retCode == 0) {
        LogUtility::Log("LoginSDKManager login succeeded, code ", retCode);
        loginDataJson = std::move(json);
    } else {
        LogUtility::LogWarning("LoginSDKManager login failed, code ", retCode);
    }
    // Set after a failure too, so the waiting routine ends; loginDataJson then keeps its earlier
    // text.
    bDone = true;
}

void LoginSDKManager::OnLogoutComplete(int32_t retCode) {
    // Only code 7 leads to a new login.
    if (retCode != 7) return;
    LogUtility::Log("LoginSDKManager logout, code ", retCode);
    TesselSDKEngine::Instance()->Login(true, "");
}

void LoginSDKManager::SwitchUser() {
    if (TesselSDKEngine::IsLogined())
        TesselSDKEngine::SwitchUser();
    else
        TesselSDKEngine::Instance()->Login(true, "");
}

}  // namespace dh
