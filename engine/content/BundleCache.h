#pragma once
// The on-device bundle cache, below the content cache folder. A download goes to
// "staging/<sha256>.part" and is renamed into "bundles/<sha256>" only once its size and SHA-256
// match the catalog entry, so an interrupted download never counts as cached; a later download
// of the same bundle resumes the partial file with a Range request. A bundle is tried at most
// three times: a cut-off transfer resumes, a bad file starts over. Cache file names come from
// digests only, never from catalog text.
//
// Bytes handed out are checked first: a cached file that no longer matches its digest is
// removed and downloaded again, never opened.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/content/ContentCatalog.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace dh::engine {

// Where one bundle comes from: a remote bundle is downloaded into the cache; any other is a file
// of the package, read in place.
struct BundleSource {
    BundleInfo bundle;
    std::string url;  // after placeholders and the override
    bool remote = false;

    static BundleSource For(BundleInfo bundle, std::string url);
};

class BundleCache {
  public:
    // Hears the bytes of the bundle received so far, once per frame while it downloads.
    using Progress = std::function<void(uint64_t received)>;

    // `folder` gives the content cache folder.
    explicit BundleCache(std::function<std::filesystem::path()> folder);

    std::filesystem::path Folder() const { return folder_(); }
    // Real seconds without a byte after which a download attempt fails (0: no limit).
    void SetStallTimeout(float seconds) { stallTimeout_ = seconds; }
    std::filesystem::path CachedPath(const BundleInfo& bundle) const;
    std::filesystem::path StagingPath(const BundleInfo& bundle) const;
    // A cached file of the bundle's size is there (its digest is checked when it is read).
    bool IsCached(const BundleInfo& bundle) const;

    // Brings a remote bundle into the cache. A bundle already being downloaded is not fetched
    // a second time: the later caller waits for the running download and gets its result.
    RoutineOf<Result<void>> Download(BundleSource source, Progress progress = {});
    // The bundle's bytes once they match its size and SHA-256: a remote bundle is read from the
    // cache (downloaded first when missing), a package bundle from its file.
    RoutineOf<Result<std::string>> ReadVerified(BundleSource source);

    // Removes the partial downloads of bundles whose digest is not in `keep` (they can never
    // resume) unless a running download writes them.
    void PruneStaging(const std::set<std::string>& keep) const;
    // Forgets the bundles refused this run (the catalogs changed: they may be fixed now).
    void ForgetRefusals();
    // Deletes the whole content cache folder, cached catalogs included.
    Result<void> DeleteFolder() const;

  private:
    // A running download that later callers wait for.
    struct InFlight {
        uint64_t received = 0;
        std::optional<Result<void>> result;
    };

    // The transfers and checks of one download, at most three tries.
    RoutineOf<Result<void>> Fetch(BundleSource source, std::shared_ptr<InFlight> running,
                                  Progress progress);

    std::function<std::filesystem::path()> folder_;
    float stallTimeout_ = 0;
    std::map<std::string, std::shared_ptr<InFlight>, std::less<>> downloading_;  // by sha256
    // Refused fetches (size or digest mismatch) of a bundle this run, by sha256: after three the
    // bundle is refused at once with its last error until a catalog update.
    std::map<std::string, int, std::less<>> mismatches_;
    std::map<std::string, std::string, std::less<>> refused_;
};

}  // namespace dh::engine
