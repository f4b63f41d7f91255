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
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AssetBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentOperation.h"
#include "engine/core/Routine.h"

namespace dh::engine {

// What the override sees of each request.
struct ContentRequest {
    std::string url;
};

class ContentSystem {
public:
    using CatalogCheckOperation = ContentOperationOf<std::vector<std::string>>;
    using CatalogUpdateOperation = ContentOperationOf<std::vector<ResourceLocator>>;
    using SizeOperation = ContentOperationOf<int64_t>;
    using LoadOperation = ContentOperationOf<AssetPtr>;
    using BundlesOperation = ContentOperationOf<std::vector<AssetBundlePtr>>;
    using TextOperation = ContentOperationOf<std::string>;

    // The placeholder of the persistent data folder.
    static constexpr const char* kPersistentDataPlaceholder = "{Device.PersistentDataPath}";
    // The cache folder, in placeholder form.
    static constexpr const char* kDefaultCacheFolder = "{Device.PersistentDataPath}/ContentCache";
    // The package file that lists the catalogs.
    static constexpr const char* kSettingsFile = "content_settings.json";

    static ContentSystem& Instance();

    // --- configuration
    // The built-in content root (the package tree); default: "<data path>/Package".
    void SetBuiltInRoot(std::string root) { builtInRoot_ = std::move(root); }
    const std::string& BuiltInRoot() const { return builtInRoot_; }
    // Hex of the raw Ed25519 public key catalogs must be signed with. Empty: every catalog is
    // refused.
    void SetPublicKey(std::string publicHex) { publicKey_ = std::move(publicHex); }
    void SetWebRequestOverride(std::function<void(ContentRequest&)> hook) { override_ = std::move(hook); }
    // "{name}" in URLs and paths is replaced by the provider's value.
    void SetPlaceholder(std::string name, std::function<std::string()> provider);
    std::string ResolvePlaceholders(std::string_view text) const;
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

    // --- state
    const std::vector<ContentCatalog>& Catalogs() const { return catalogs_; }
    // The SHA-256 of the catalog's text as held ("" when the catalog is not loaded).
    std::string CatalogHash(std::string_view id) const;
    bool IsCached(const BundleInfo& bundle) const;

private:
    struct Held {
        CatalogSource source;
        std::string hash;
    };
    // A running bundle download that later callers wait for.
    struct InFlight {
        std::shared_ptr<uint64_t> received;
        std::shared_ptr<std::string> error;
        bool done = false;
    };
    struct Need {
        BundleInfo bundle;
        std::string url;  // after placeholders and the override
        bool remote;
    };

    ContentSystem();
    std::string ApplyOverride(std::string url) const;
    static bool IsRemote(std::string_view url);
    std::optional<ContentCatalog> VerifyCatalog(const std::string& json, const std::string& signature,
                                                std::string& error) const;
    void LoadCatalogs(ContentOperation& op);
    void StoreCatalog(const ContentCatalog& catalog, const std::string& json, const std::string& signature);
    const ContentLocation* FindLocation(std::string_view key, std::string_view type, const ContentCatalog** owner) const;
    const ContentCatalog* FindCatalog(std::string_view id) const;
    std::vector<Need> Needs(const std::vector<std::string>& keys) const;
    Need NeedOf(const BundleInfo& bundle) const;
    std::filesystem::path CachedPath(const BundleInfo& bundle) const;
    std::filesystem::path StagingPath(const BundleInfo& bundle) const;
    // Removes partial downloads of bundles no catalog lists any more (they can never resume).
    void PruneStaging() const;

    static Routine RunFetch(std::string url, std::shared_ptr<TextOperation> op);
    static Routine RunCheck(ContentSystem* self, std::shared_ptr<CatalogCheckOperation> op);
    static Routine RunUpdate(ContentSystem* self, std::vector<std::string> ids,
                             std::shared_ptr<CatalogUpdateOperation> op);
    static Routine RunDownloads(ContentSystem* self, std::vector<Need> needs, ContentHandle op);
    // Brings one bundle into the cache; `error` stays empty on success. A bundle already being
    // downloaded is not fetched a second time: the later caller waits for the running download.
    static Routine Download(ContentSystem* self, Need need, std::shared_ptr<uint64_t> received,
                            std::shared_ptr<std::string> error);
    static Routine Fetch(ContentSystem* self, Need need, std::shared_ptr<uint64_t> received,
                         std::shared_ptr<std::string> error);
    // Loads one bundle (downloading it first when it is remote and not cached).
    static Routine Acquire(ContentSystem* self, Need need, std::map<std::string, std::string> types,
                           std::shared_ptr<AssetBundlePtr> out, std::shared_ptr<std::string> error);
    // Loads `bundle` and its dependencies; on success `out` holds them, the bundle itself last.
    static Routine AcquireWithDependencies(ContentSystem* self, std::string catalogId, std::string bundle,
                                           std::shared_ptr<std::vector<AssetBundlePtr>> out,
                                           std::shared_ptr<std::string> error);
    static Routine RunLoad(ContentSystem* self, std::string key, std::string type,
                           std::shared_ptr<LoadOperation> op);
    static Routine RunLoadBundles(ContentSystem* self, std::string key, std::shared_ptr<BundlesOperation> op);
    void Start(Routine routine);

    std::string builtInRoot_;
    std::string publicKey_;
    std::string cacheFolder_ = kDefaultCacheFolder;
    std::function<void(ContentRequest&)> override_;
    std::map<std::string, std::function<std::string()>, std::less<>> placeholders_;

    std::vector<ContentCatalog> catalogs_;
    std::map<std::string, Held, std::less<>> held_;  // by catalog id
    std::shared_ptr<CatalogCheckOperation> storedCheck_;
    std::map<std::string, std::weak_ptr<AssetBundle>, std::less<>> loaded_;  // by sha256
    std::map<std::string, std::shared_ptr<InFlight>, std::less<>> downloading_;  // by sha256
};

}  // namespace dh::engine
