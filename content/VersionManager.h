#pragma once
// Downloads and parses the version manifest from the update server at the start of the launch
// sequence; the rest of the system reads the result as VersionManager::Instance().vInfo.
#include <string>

#include "content/VersionInfo.h"
#include "engine/core/Routine.h"

namespace dh {

class VersionManager {
  public:
    // Created on first use with the built-in defaults (and again for a new engine).
    static VersionManager& Instance();

    std::string versionFile = "Android/VersionInfo.json";
    // The update server's base URL ("updateServerUrl", ending in "/").
    std::string appCDN;
    VersionInfo vInfo;
    std::string versionData;

    // Downloads and parses the manifest; finishes once it is parsed. Retries immediately and
    // without limit while the server cannot be reached or answers an error.
    engine::Routine Init();
    engine::Routine GetVerInfoData(std::string url);

    static std::string GetTimeStamp();
    // Real seconds without a byte after which a content download fails and its step's retry
    // rule applies: the "contentStallTimeout" setting, 15 when absent.
    static float ContentStallTimeout();
    std::string GetAppID() const { return vInfo.isTovask ? vInfo.appIdTovask : vInfo.appIdPellin; }
    std::string GetWXAppID() const {
        return vInfo.isTovask ? vInfo.WXAppIDTovask : vInfo.WXAppIDPellin;
    }
    std::string GetUrl() const { return vInfo.isTovask ? vInfo.UrlTovask : vInfo.UrlPellin; }
    std::string GetAppName() const {
        return vInfo.isTovask ? vInfo.appNameTovask : vInfo.appNamePellin;
    }
    void Clear() {}

    bool bDone = false;

  private:
    VersionManager();
};

}  // namespace dh
