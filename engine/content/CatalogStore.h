#pragma once
// The catalogs the content system holds. At start they come from the on-device cache (the copy
// an earlier update stored under "catalogs/") or else from the package; the server's ".hash"
// beside each catalog tells whether it changed, and an update fetches, checks and caches the
// server's copy.
//
// A catalog is used or cached only when its Ed25519 signature (the ".sig" beside its ".json")
// verifies with the public key and its id is the one expected; a cached copy that fails is
// removed and the package's copy used instead. The signature is cached before the catalog, so
// a catalog whose signature is missing or stale is refused.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentOperation.h"
#include "engine/content/ContentUrlResolver.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace dh::engine {

class CatalogStore {
  public:
    // The package file that lists the catalogs.
    static constexpr const char* kSettingsFile = "content_settings.json";

    // `cacheFolder` gives the content cache folder; `urls` turns a catalog's remote path into
    // the URL fetched.
    CatalogStore(std::function<std::filesystem::path()> cacheFolder,
                 const ContentUrlResolver& urls);

    // Hex of the raw Ed25519 public key catalogs must be signed with; empty: every catalog is
    // refused.
    void SetPublicKey(std::string publicHex) { publicKey_ = std::move(publicHex); }

    // Drops what is held and reads the catalog list of the package at `builtInRoot` and every
    // catalog it names. Fails naming the catalogs it could not use; the others are held.
    Result<void> Load(const std::filesystem::path& builtInRoot);
    // Ids of the held catalogs that have a remote location, in id order.
    std::vector<std::string> UpdatableIds() const;
    // Whether the server's hash of catalog `id` differs from the one held.
    RoutineOf<Result<bool>> IsOutdated(std::string id);
    // Fetches the server's copy of catalog `id`, checks it, caches it and holds it in place of
    // the old one. Gives the keys it holds.
    RoutineOf<Result<ResourceLocator>> Update(std::string id);

    const std::vector<ContentCatalog>& Catalogs() const { return catalogs_; }
    const ContentCatalog* Find(std::string_view id) const;
    // The SHA-256 of the catalog's text as held ("" when the catalog is not held).
    std::string Hash(std::string_view id) const;
    // Every bundle the keys' locations need, dependencies included, each once (by digest).
    std::vector<BundleInfo> BundlesFor(const std::vector<std::string>& keys) const;
    // The digest of every bundle a held catalog lists.
    std::set<std::string> BundleDigests() const;

  private:
    struct Held {
        CatalogSource source;
        std::string hash;
    };

    std::filesystem::path CachedBase(std::string_view id) const;
    // Reads "<base>.json" and "<base>.sig" and checks them as catalog `id`; nullopt (logged)
    // when absent or refused.
    std::optional<std::pair<ContentCatalog, std::string>> ReadCatalog(
        const CatalogSource& source, const std::filesystem::path& base) const;
    Result<ContentCatalog> Verify(std::string_view id, const std::string& json,
                                  const std::string& signature) const;
    void Cache(const ContentCatalog& catalog, const std::string& json,
               const std::string& signature) const;
    void Hold(ContentCatalog catalog);

    std::function<std::filesystem::path()> cacheFolder_;
    const ContentUrlResolver& urls_;
    std::string publicKey_;
    std::vector<ContentCatalog> catalogs_;
    std::map<std::string, Held, std::less<>> held_;  // by catalog id
};

}  // namespace dh::engine
