/*
 * Turns manifest text into a VersionInfo by laying the document's values over the built-in ones.
 * Parse rejects text that is not a JSON object, takes Defaults as its base and hands the fields in
 * turn to Read, which overwrites a field, leaves it alone or reports a wrong type. Defaults reads
 * the settings afresh on each call, so a changed setting shows up in the next parse.
 */
#include "content/VersionInfo.h"

#include <nlohmann/json.hpp>

#include "core/Settings.h"

namespace dh {
namespace {

template <class T>
bool Read(const nlohmann::json& doc, const char* key, T& field, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    // The expected JSON type follows from the field's C++ type: bool needs true or false, anything
    // else a string. A null or a number is therefore an error, unlike a missing key.
    bool ok = std::is_same_v<T, bool> ? it->is_boolean() : it->is_string();
    if (!ok) {
        error = std::string("VersionInfo: \"") + key + "\" is not a " +
                (std::is_same_v<T, bool> ? "boolean" : "string");
        return false;
    }
    field = it->get<T>();
    return true;
}

}  // namespace

VersionInfo VersionInfo::Defaults() {
    const Settings& s = Settings::Instance();
    VersionInfo v;
    v.appIdPellin = s.GetString("appProfiles.Pellin.appId");
    v.WXAppIDPellin = s.GetString("appProfiles.Pellin.WXAppID");
    v.UrlPellin = s.GetString("appProfiles.Pellin.Url");
    v.appNamePellin = s.GetString("appProfiles.Pellin.appName");
    v.appIdTovask = s.GetString("appProfiles.Tovask.appId");
    v.WXAppIDTovask = s.GetString("appProfiles.Tovask.WXAppID");
    v.UrlTovask = s.GetString("appProfiles.Tovask.Url");
    v.appNameTovask = s.GetString("appProfiles.Tovask.appName");
    v.ABCDN = s.GetString("updateServerUrl");
    return v;
}

std::optional<VersionInfo> VersionInfo::Parse(std::string_view json, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check handles.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "VersionInfo: not a JSON object";
        return std::nullopt;
    }
    VersionInfo v = Defaults();
    // The chain stops at the first wrong type, so the error names that key.
    bool ok = Read(doc, "luaBundleName", v.luaBundleName, error) &&
              Read(doc, "isTovask", v.isTovask, error) &&
              Read(doc, "appIdPellin", v.appIdPellin, error) &&
              Read(doc, "WXAppIDPellin", v.WXAppIDPellin, error) &&
              Read(doc, "UrlPellin", v.UrlPellin, error) &&
              Read(doc, "appNamePellin", v.appNamePellin, error) &&
              Read(doc, "appIdTovask", v.appIdTovask, error) &&
              Read(doc, "WXAppIDTovask", v.WXAppIDTovask, error) &&
              Read(doc, "UrlTovask", v.UrlTovask, error) &&
              Read(doc, "appNameTovask", v.appNameTovask, error) &&
              Read(doc, "isTest", v.isTest, error) &&
              Read(doc, "isSDKLogin", v.isSDKLogin, error) && Read(doc, "isApp", v.isApp, error) &&
              Read(doc, "version", v.version, error) && Read(doc, "ABCDN", v.ABCDN, error);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace dh
