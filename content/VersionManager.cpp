#include "content/VersionManager.h"

#include <cmath>
#include <memory>

#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "core/Settings.h"
#include "core/UtilCrypt.h"
#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/net/HttpRequest.h"

namespace dh {

VersionManager::VersionManager()
    : appCDN(Settings::Instance().GetString("updateServerUrl")), vInfo(VersionInfo::Defaults()) {
    if (appCDN.empty())
        LogUtility::LogError(
            "updateServerUrl is not set: the version manifest cannot be downloaded");
    UtilCrypt::SetTestMode(vInfo.isTest);
}

VersionManager& VersionManager::Instance() {
    return engine::Services::Current().Get<VersionManager>(
        [] { return std::unique_ptr<VersionManager>(new VersionManager()); });
}

std::string VersionManager::GetTimeStamp() {
    return std::to_string(static_cast<int64_t>(std::floor(engine::Engine::Current().WallClock())));
}

float VersionManager::ContentStallTimeout() {
    const nlohmann::json& value = Settings::Instance().Get("contentStallTimeout");
    return value.is_number() && value.get<double>() > 0 ? value.get<float>() : 15.0f;
}

engine::Routine VersionManager::Init() {
    bDone = false;
    CoroutineManager::StartCoroutine(GetVerInfoData(versionFile));
    co_await engine::Wait::Until([this] { return bDone; });
}

// The retries run as a loop rather than a nested call per attempt, so a long outage does not
// pile up routine frames; each attempt still logs its error and takes a fresh time stamp.
engine::Routine VersionManager::GetVerInfoData(std::string url) {
    for (;;) {
        const int64_t startFrame = engine::Engine::Current().GetTime().frameCount;
        auto request = engine::HttpRequest::Get(appCDN + url + "?v=" + GetTimeStamp());
        request->SetStallTimeout(ContentStallTimeout()).Send();
        co_await request;
        const auto result = request->Result();
        if (result != engine::HttpResult::ConnectionError &&
            result != engine::HttpResult::ProtocolError) {
            bDone = true;
            versionData = request->Body();
            LogUtility::Log("download test config success:" + versionData);
            break;
        }
        LogUtility::LogError("下载 VersionInfo 失败" + request->Error());
        url = versionFile;
        // At most one attempt per frame, even when a request fails without reaching the network.
        if (engine::Engine::Current().GetTime().frameCount == startFrame)
            co_await engine::Wait::NextFrame();
    }
    std::string error;
    auto parsed = VersionInfo::Parse(versionData, error);
    if (!parsed) {
        // bDone is already set: Init() finishes and vInfo keeps its previous value.
        LogUtility::LogError(error);
        co_return;
    }
    vInfo = std::move(*parsed);
    // A test build's game-center requests use the test key.
    UtilCrypt::SetTestMode(vInfo.isTest);
    LogUtility::Log("vInfo:" + vInfo.luaBundleName);
    bDone = true;
}

}  // namespace dh
