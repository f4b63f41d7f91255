#pragma once
// The version manifest ("Android/VersionInfo.json"): which Lua bundle to load, which of the
// two application profiles is active, test/SDK/app switches and the content server.
#include <optional>
#include <string>
#include <string_view>

namespace dh {

class VersionInfo {
  public:
    std::string luaBundleName;
    bool isTovask = true;
    std::string appIdPellin;
    std::string WXAppIDPellin;
    std::string UrlPellin;
    std::string appNamePellin;
    std::string appIdTovask;
    std::string WXAppIDTovask;
    std::string UrlTovask;
    std::string appNameTovask;
    bool isTest = false;
    bool isSDKLogin = true;
    bool isApp = true;
    std::string version = "1.0.9";
    std::string ABCDN;

    // The built-in defaults: profile values and ABCDN ("updateServerUrl") from the settings.
    static VersionInfo Defaults();
    // A manifest over the built-in defaults: keys missing from the document keep their
    // default. Nullopt with `error` set when the text is not a JSON object or a key has the
    // wrong type.
    static std::optional<VersionInfo> Parse(std::string_view json, std::string& error);
};

}  // namespace dh
