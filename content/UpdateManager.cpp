/*
 * Configures the content system and then runs the launch update in a fixed order: built-in list,
 * content start, restored keys, catalog check, pre-download. The stages meet in _updateKeys, which
 * RestorePendingDownload and CheckUpdates fill and PreDownAssetImpl downloads. A copy of the keys
 * stays in Preferences until the download succeeds or nothing is left to fetch. Meanwhile Update
 * shows the progress of downOp on the loading screen.
 */
#include "content/UpdateManager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "content/ContentKeyInfo.h"
#include "content/ContentPackNames.h"
#include "content/ILaunchScreen.h"
#include "content/VersionManager.h"
#include "core/LogUtility.h"
#include "core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"

namespace dh {
namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would match at every position and the loop would
// not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t i = text.find(from); i != std::string::npos; i = text.find(from, i + to.size()))
        text.replace(i, from.size(), to);
    return text;
}

}  // namespace

std::string UpdateManager::GetTimeStamp() {
    return VersionManager::GetTimeStamp();
}

engine::Routine UpdateManager::InitializeAsync() {
    auto& content = engine::ContentSystem::Instance();
    content.SetWebRequestOverride([this](engine::ContentRequest& r) { WebRequestURL(r); });
    // The lambda reads appCDN when it is called, so the value assigned further down is the one
    // used.
    content.SetPlaceholder(ContentKeyInfo::kPlaceholder, [] { return ContentKeyInfo::appCDN; });
    const std::string publicKey = Settings::Instance().GetString("catalogPublicKey");
    if (publicKey.empty())
        LogUtility::LogError(
            "catalogPublicKey is not set: content catalogs cannot be verified and are refused");
    content.SetPublicKey(publicKey);
    content.SetStallTimeout(VersionManager::ContentStallTimeout());

    ContentKeyInfo::appCDN = VersionManager::Instance().vInfo.ABCDN;
    if (ContentKeyInfo::appCDN.empty()) {
        // The rewrite needs a base; fall back to the update server the manifest came from.
        ContentKeyInfo::appCDN = VersionManager::Instance().appCDN;
        LogUtility::LogWarning("ABCDN is empty: using the update server " + ContentKeyInfo::appCDN);
    }
    // The list has to be loaded before the content system starts, because WebRequestURL consults
    // it to decide which requests go to the package.
    co_await LoadBundleDatas();
    co_await content.InitializeAsync();
    // Must come before CheckUpdates, which saves the whole of _updateKeys over the old record:
    // keys not yet restored by then would be lost.
    RestorePendingDownload();
    co_await CheckUpdates();
    co_await PreDownAssetImpl();
}

// If the file is missing or does not parse, buildInBundleData stays as it was and the launch goes
// on.
engine::Routine UpdateManager::LoadBundleDatas() {
    auto& content = engine::ContentSystem::Instance();
    const std::string path = content.BuiltInRoot() + "/" +
                             engine::RuntimePlatformName(engine::Device::Platform()) + "/" +
                             kBuildInBundleDataFile;
    auto op = content.FetchText(path, false);
    co_await op;
    if (op->Status() == engine::OperationStatus::Succeeded)
        if (auto data = BuildInBundleData::Parse(op->Result())) {
            buildInBundleData = std::move(*data);
            LogUtility::Log("buildInBundleData:" + op->Result());
        }
    content.Release(op);
}

// Compares only the part after the last slash, so "cdn/x/a.bundle" matches the entry "a.bundle"
// whatever its folder. A URL with no slash, or with its only slash at the start, is never local.
bool UpdateManager::IsLocalContains(const std::string& url) const {
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    const std::string name = url.substr(slash + 1);
    for (const auto& n : buildInBundleData.BuildInBundleNames)
        if (n == name) return true;
    return false;
}

void UpdateManager::WebRequestURL(engine::ContentRequest& request) const {
    // The check for an empty appCDN also protects ReplaceAll, which needs a non-empty search text.
    if (IsLocalContains(request.url) && !ContentKeyInfo::appCDN.empty())
        request.url = ReplaceAll(request.url, ContentKeyInfo::appCDN,
                                 engine::ContentSystem::Instance().BuiltInRoot() + "/");
    // ".sig" (the catalog signature) must be as fresh as the catalog it signs.
    if (request.url.ends_with(".json") || request.url.ends_with(".hash") ||
        request.url.ends_with(".sig"))
        request.url += "?v=" + GetTimeStamp();
}

// A failed check is not fatal: it is logged, and with no ids to update the routine ends here,
// leaving the restored keys for the pre-download.
engine::Routine UpdateManager::CheckUpdates() {
    auto& content = engine::ContentSystem::Instance();
    auto check = content.CheckForCatalogUpdates();
    co_await check;
    if (check->Status() == engine::OperationStatus::Failed)
        LogUtility::LogWarning("catalog check failed, keeping the catalogs on the device: " +
                               check->Error());
    const std::vector<std::string> ids = check->Result();
    if (ids.empty()) {
        content.Release(check);
        co_return;
    }
    for (const auto& id : ids) LogUtility::Log("catalog  " + id);
    auto update = content.UpdateCatalogs(ids);
    co_await update;
    for (const auto& locator : update->Result())
        _updateKeys.insert(_updateKeys.end(), locator.Keys.begin(), locator.Keys.end());
    // Saved before the pre-download starts, so the record exists if the launch ends halfway. It
    // holds the restored keys as well as the new ones.
    SavePendingDownload();
    LogUtility::Log(std::string("download catalog finish ") +
                    engine::OperationStatusName(update->Status()));
    content.Release(update);
    content.Release(check);
}

// The saved record is cleared in two cases: the download succeeded, or the size query succeeded
// and found 0 bytes. If either operation fails, the record stays for the next launch.
engine::Routine UpdateManager::PreDownAssetImpl() {
    auto& content = engine::ContentSystem::Instance();
    auto size = content.GetDownloadSizeAsync(_updateKeys);
    co_await size;
    LogUtility::Log("start download size :" + std::to_string(size->Result()));
    if (size->Result() > 0) {
        downOp = content.DownloadDependenciesAsync(_updateKeys);
        // Update reports progress only while this flag is set, so it brackets exactly the wait on
        // downOp.
        isDown = true;
        co_await downOp;
        isDown = false;
        if (downOp->Status() == engine::OperationStatus::Succeeded) ClearPendingDownload();
        content.Release(downOp);
    } else if (size->Status() == engine::OperationStatus::Succeeded) {
        ClearPendingDownload();
    }
    content.Release(size);
}

void UpdateManager::SavePendingDownload() const {
    engine::Preferences::SetString(Prefs_PendingDownload, nlohmann::json(_updateKeys).dump());
    engine::Preferences::Save();
}

void UpdateManager::RestorePendingDownload() {
    const std::string text = engine::Preferences::GetString(Prefs_PendingDownload, "");
    if (text.empty()) return;
    const nlohmann::json keys = nlohmann::json::parse(text, nullptr, false);
    // Catches both unparsable text, which gives a discarded value, and valid JSON of another form.
    if (!keys.is_array()) {
        LogUtility::LogWarning("the unfinished pre-download record is damaged; dropped");
        ClearPendingDownload();
        return;
    }
    size_t added = 0;
    for (const nlohmann::json& key : keys) {
        if (!key.is_string()) continue;
        const std::string name = key.get<std::string>();
        // Keys can already be present when InitializeAsync runs again, as after FixContentCache,
        // since _updateKeys is not emptied. With "a" in memory, a record of ["a","b",5] adds only
        // "b".
        if (std::find(_updateKeys.begin(), _updateKeys.end(), name) != _updateKeys.end()) continue;
        _updateKeys.push_back(name);
        ++added;
    }
    LogUtility::Log("continuing the pre-download of an earlier launch: " + std::to_string(added) +
                    " keys");
}

void UpdateManager::ClearPendingDownload() {
    // Skips the write to storage when there is no record.
    if (!engine::Preferences::HasKey(Prefs_PendingDownload)) return;
    engine::Preferences::DeleteKey(Prefs_PendingDownload);
    engine::Preferences::Save();
}

void UpdateManager::Update() {
    // Status None means the operation is still running; once it has finished, nothing more is
    // written to the screen.
    if (!isDown || !downOp || downOp->Status() != engine::OperationStatus::None) return;
    ILaunchScreen* screen = ILaunchScreen::Current();
    if (!screen) return;
    const float p = downOp->Progress();
    // Rounding down keeps the label from showing 100% early: 0.999 gives "99%", while the bar gets
    // the exact fraction.
    screen->WriteLoading("更新资源", std::to_string(static_cast<int>(std::floor(p * 100.0f))) + "%",
                         p);
}

}  // namespace dh
