#pragma once
// The addressable content system: catalogs (from the on-device cache or the package), their
// updates from the content server, bundle downloads into the cache, and typed loads by
// address. One per engine; Instance() starts afresh when a new engine is current.
//
// Safety: a catalog is used or cached only when its Ed25519 signature verifies with the
// public key given by SetPublicKey; a bundle enters the cache and is opened only when its size
// and SHA-256 match its catalog entry. Downloads go to "staging/<sha256>.part" and are renamed
// into "bundles/<sha256>" once checked, so an interrupted download never counts as cached; a
// later download of the same bundle resumes the partial file with a Range request. Cache file
// names come from digests only, never from catalog text.
//
// Every request passes through the web-request override (when set) before it is sent; a URL
// that is not http(s) after the override is read from the local file system (the package).
//
// The work is done by CatalogStore (catalogs), BundleCache (downloads and the on-device cache)
// and ContentLoader (loads by address); this class composes them.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AssetBundle.h"
#include "engine/content/BundleCache.h"
#include "engine/content/CatalogStore.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentOperation.h"
#include "engine/content/ContentUrlResolver.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace dh::engine {

// Holds the settings the pieces share (built-in root, cache folder, placeholders, override) and
// runs their work as operations.
class ContentSystem {
  public:
    using CatalogCheckOperation = ContentOperationOf<std::vector<std::string>>;
    using CatalogUpdateOperation = ContentOperationOf<std::vector<ResourceLocator>>;
    using SizeOperation = ContentOperationOf<int64_t>;
    using LoadOperation = ContentLoader::LoadOperation;
    using BundlesOperation = ContentLoader::BundlesOperation;
    using TextOperation = ContentOperationOf<std::string>;

    // The placeholder of the persistent data folder.
    static constexpr const char* kPersistentDataPlaceholder = "{Device.PersistentDataPath}";
    // The cache folder, in placeholder form.
    static constexpr const char* kDefaultCacheFolder = "{Device.PersistentDataPath}/ContentCache";
    // The package file that lists the catalogs.
    static constexpr const char* kSettingsFile = CatalogStore::kSettingsFile;

    static ContentSystem& Instance();

    // --- configuration
    // The built-in content root (the package tree); default: "<data path>/Package".
    void SetBuiltInRoot(std::string root) { builtInRoot_ = std::move(root); }
    const std::string& BuiltInRoot() const { return builtInRoot_; }
    // Hex of the raw Ed25519 public key catalogs must be signed with. Empty: every catalog is
    // refused.
    void SetPublicKey(std::string publicHex) { catalogs_.SetPublicKey(std::move(publicHex)); }
    // Real seconds without a byte after which any content download fails (0: no limit); the
    // step that started it retries by its own rule.
    void SetStallTimeout(float seconds) {
        urls_.SetStallTimeout(seconds);
        bundles_.SetStallTimeout(seconds);
    }
    void SetWebRequestOverride(std::function<void(ContentRequest&)> hook) {
        urls_.SetOverride(std::move(hook));
    }
    // "{name}" in URLs and paths is replaced by the provider's value.
    void SetPlaceholder(std::string name, std::function<std::string()> provider) {
        urls_.SetPlaceholder(std::move(name), std::move(provider));
    }
    std::string ResolvePlaceholders(std::string_view text) const {
        return urls_.ResolvePlaceholders(text);
    }
    void SetCacheFolder(std::string placeholderPath) { cacheFolder_ = std::move(placeholderPath); }
    const std::string& CacheFolderSetting() const { return cacheFolder_; }
    std::filesystem::path CacheFolder() const;

    // --- operations
    // Loads the catalog list and every catalog (cached copy first, else the package's).
    // Runs again from scratch when called again (after the cache was deleted, say).
    ContentHandle InitializeAsync();
    // Ids of the catalogs whose server hash differs from the one held. The operation is kept
    // until released (Release or ReleaseCatalogCheck); asking again meanwhile returns it.
    std::shared_ptr<CatalogCheckOperation> CheckForCatalogUpdates();
    void ReleaseCatalogCheck();
    std::shared_ptr<CatalogUpdateOperation> UpdateCatalogs(std::vector<std::string> ids);
    // Bytes still to download for every bundle the keys' locations need (union of the keys).
    std::shared_ptr<SizeOperation> GetDownloadSizeAsync(std::vector<std::string> keys);
    // Downloads those bundles into the cache; progress by bytes.
    ContentHandle DownloadDependenciesAsync(std::vector<std::string> keys);
    // The asset at `key` as `type` ("Object": any type). Fails with "No Location found for
    // Key=..." when no catalog has the key for that type.
    std::shared_ptr<LoadOperation> LoadAssetAsync(std::string key, std::string type);
    // Every bundle resource the key addresses (locations of type "AssetBundle").
    std::shared_ptr<BundlesOperation> LoadBundleResourcesAsync(std::string key);
    // A text document by URL (through the override unless bypassed; local paths read directly).
    std::shared_ptr<TextOperation> FetchText(std::string url, bool useOverride);
    // Drops the operation's hold on its results; releasing twice or a null handle does nothing.
    void Release(const ContentHandle& handle);
    // Deletes the cache folder (catalogs and bundles); the error says why it could not.
    Result<void> DeleteCache() { return bundles_.DeleteFolder(); }

    // --- state
    const std::vector<ContentCatalog>& Catalogs() const { return catalogs_.Catalogs(); }
    // The SHA-256 of the catalog's text as held ("" when the catalog is not loaded).
    std::string CatalogHash(std::string_view id) const { return catalogs_.Hash(id); }
    bool IsCached(const BundleInfo& bundle) const { return bundles_.IsCached(bundle); }

  private:
    ContentSystem();
    // The remote bundles the keys need that are not cached yet.
    std::vector<BundleSource> MissingBundles(const std::vector<std::string>& keys) const;

    Routine RunCheck(std::shared_ptr<CatalogCheckOperation> op);
    Routine RunUpdate(std::vector<std::string> ids, std::shared_ptr<CatalogUpdateOperation> op);
    Routine RunDownloads(std::vector<BundleSource> sources, ContentHandle op);
    static Routine RunFetch(std::string url, float stallTimeout, std::shared_ptr<TextOperation> op);

    std::string builtInRoot_;
    std::string cacheFolder_ = kDefaultCacheFolder;
    ContentUrlResolver urls_;
    CatalogStore catalogs_;
    BundleCache bundles_;
    ContentLoader loader_;
    std::shared_ptr<CatalogCheckOperation> storedCheck_;
};

}  // namespace dh::engine
