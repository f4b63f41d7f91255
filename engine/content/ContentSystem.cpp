/*
 * Puts catalogs, bundle cache, loader and URL resolver behind one set of calls that return
 * operations. A call that has to wait creates an operation, starts a routine that shares it, and
 * returns at once; the routine later marks it succeeded or failed. Work that needs no waiting,
 * such as loading catalogs or adding up sizes, finishes its operation before the call returns.
 * Routines over several items carry on after a failure and join the messages, so partial results
 * are kept.
 */
#include "engine/content/ContentSystem.h"

#include <algorithm>

#include "engine/content/ContentFiles.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"

namespace dh::engine {
namespace fs = std::filesystem;
namespace {

void Start(Routine routine) {
    Engine::Current().Routines().Start(std::move(routine), nullptr);
}

// Gives "a; b" for two messages. The routines below take an empty list to mean that nothing
// failed.
void Append(std::string& list, const std::string& item) {
    list += (list.empty() ? "" : "; ") + item;
}

}  // namespace

ContentSystem& ContentSystem::Instance() {
    // The constructor is private, so std::make_unique could not reach it; a lambda inside a member
    // function can.
    return Services::Current().Get<ContentSystem>(
        [] { return std::unique_ptr<ContentSystem>(new ContentSystem()); });
}

// The cache folder is passed as a function, so a later SetCacheFolder or placeholder change still
// takes effect. The lambdas hold `this`, so the object must stay at its address. The loader is
// built from the other three members and must stay declared after them.
ContentSystem::ContentSystem()
    : builtInRoot_((fs::path(Device::DataPath()) / "Package").string()),
      catalogs_([this] { return CacheFolder(); }, urls_),
      bundles_([this] { return CacheFolder(); }),
      loader_(catalogs_, bundles_, urls_) {
    SetPlaceholder("Device.PersistentDataPath", [] { return Device::PersistentDataPath(); });
}

fs::path ContentSystem::CacheFolder() const {
    return fs::path(ResolvePlaceholders(cacheFolder_));
}

void ContentSystem::Release(const ContentHandle& handle) {
    if (!handle || !handle->IsValid()) return;
    loader_.Release(handle);
    // Forgetting the stored check here makes the next CheckForCatalogUpdates ask the server again.
    if (handle == storedCheck_) storedCheck_.reset();
}

// --- catalogs

ContentHandle ContentSystem::InitializeAsync() {
    auto op = std::make_shared<ContentOperation>();
    // Load has run by the time the handle is returned, so callers get an operation that is already
    // finished.
    op->Finish(catalogs_.Load(builtInRoot_));
    return op;
}

std::shared_ptr<ContentSystem::CatalogCheckOperation> ContentSystem::CheckForCatalogUpdates() {
    // A finished check is handed out again too, with its old result, until it is released.
    if (storedCheck_ && storedCheck_->IsValid()) return storedCheck_;
    storedCheck_ = std::make_shared<CatalogCheckOperation>();
    Start(RunCheck(storedCheck_));
    return storedCheck_;
}

void ContentSystem::ReleaseCatalogCheck() {
    if (storedCheck_) storedCheck_->Release();
    storedCheck_.reset();
}

// A failed catalog keeps the ids found so far in the result.
Routine ContentSystem::RunCheck(std::shared_ptr<CatalogCheckOperation> op) {
    std::string failures;
    for (const auto& id : catalogs_.UpdatableIds()) {
        // Catalogs are asked one after another. If "a" fails and "b" is outdated, the result holds
        // "b" and the operation still fails with the message for "a".
        Result<bool> outdated = co_await catalogs_.IsOutdated(id);
        if (!outdated)
            Append(failures, outdated.Error());
        else if (outdated.Value())
            op->MutableResult().push_back(id);
    }
    if (failures.empty())
        op->Succeed();
    else
        op->Fail("catalog check failed: " + failures);
}

std::shared_ptr<ContentSystem::CatalogUpdateOperation> ContentSystem::UpdateCatalogs(
    std::vector<std::string> ids) {
    auto op = std::make_shared<CatalogUpdateOperation>();
    Start(RunUpdate(std::move(ids), op));
    return op;
}

// The catalogs that updated stay updated, and their locators in the result, when others fail.
Routine ContentSystem::RunUpdate(std::vector<std::string> ids,
                                 std::shared_ptr<CatalogUpdateOperation> op) {
    std::string failures;
    for (const auto& id : ids) {
        Result<ResourceLocator> locator = co_await catalogs_.Update(id);
        if (locator)
            op->MutableResult().push_back(std::move(locator).Value());
        else
            Append(failures, id + ": " + locator.Error());
    }
    // Runs after the loop so that the digests include the catalogs just updated, and runs even
    // when some updates failed.
    bundles_.PruneStaging(catalogs_.BundleDigests());
    bundles_.ForgetRefusals();
    if (failures.empty())
        op->Succeed();
    else
        op->Fail("catalog update failed: " + failures);
}

// --- bundles

std::vector<BundleSource> ContentSystem::MissingBundles(
    const std::vector<std::string>& keys) const {
    std::vector<BundleSource> missing;
    for (const BundleInfo& bundle : catalogs_.BundlesFor(keys)) {
        BundleSource source = loader_.SourceOf(bundle);
        // Bundles whose source is not remote need no download, so they count neither towards the
        // size nor the progress.
        if (source.remote && !bundles_.IsCached(bundle)) missing.push_back(std::move(source));
    }
    return missing;
}

std::shared_ptr<ContentSystem::SizeOperation> ContentSystem::GetDownloadSizeAsync(
    std::vector<std::string> keys) {
    auto op = std::make_shared<SizeOperation>();
    int64_t size = 0;
    for (const auto& source : MissingBundles(keys))
        size += static_cast<int64_t>(source.bundle.size);
    op->Finish(size);
    return op;
}

ContentHandle ContentSystem::DownloadDependenciesAsync(std::vector<std::string> keys) {
    auto op = std::make_shared<ContentOperation>();
    // The list of missing bundles is fixed now, before the routine starts. If it is empty, the
    // operation simply succeeds.
    Start(RunDownloads(MissingBundles(keys), op));
    return op;
}

Routine ContentSystem::RunDownloads(std::vector<BundleSource> sources, ContentHandle op) {
    struct Bytes {
        uint64_t total = 0;
        uint64_t done = 0;      // of finished bundles
        uint64_t received = 0;  // of the bundle in flight
    };
    // Shared with the progress source, because the operation can outlive this routine and still be
    // asked for its progress.
    auto bytes = std::make_shared<Bytes>();
    for (const auto& s : sources) bytes->total += s.bundle.size;
    op->SetProgressSource([bytes] {
        // With bundles of 300 and 100 bytes, the first finished and 50 bytes of the second in,
        // progress is 350 / 400 = 0.875. A total of zero would divide by zero.
        if (bytes->total == 0) return 0.0f;
        return static_cast<float>(
            std::min<double>(1.0, double(bytes->done + bytes->received) / double(bytes->total)));
    });
    // Named, not a temporary of the co_await below: g++ 12 destroys such a lambda temporary twice.
    const BundleCache::Progress progress = [bytes](uint64_t received) {
        bytes->received = received;
    };
    std::string failures;
    for (auto& source : sources) {
        // Copied first, because `source` is moved into the download.
        const uint64_t size = source.bundle.size;
        bytes->received = 0;
        Result<void> downloaded = co_await bundles_.Download(std::move(source), progress);
        if (!downloaded) Append(failures, downloaded.Error());
        // Cleared before the whole size is added, or the bundle would count twice. A failed bundle
        // is added as well, so the bar still reaches the end.
        bytes->received = 0;
        bytes->done += size;
    }
    if (failures.empty())
        op->Succeed();
    else
        op->Fail(failures);
}

// --- loads and texts

std::shared_ptr<ContentSystem::LoadOperation> ContentSystem::LoadAssetAsync(std::string key,
                                                                            std::string type) {
    return loader_.LoadAssetAsync(std::move(key), std::move(type));
}

std::shared_ptr<ContentSystem::BundlesOperation> ContentSystem::LoadBundleResourcesAsync(
    std::string key) {
    return loader_.LoadBundleResourcesAsync(std::move(key));
}

std::shared_ptr<ContentSystem::TextOperation> ContentSystem::FetchText(std::string url,
                                                                       bool useOverride) {
    auto op = std::make_shared<TextOperation>();
    // Only the override is applied here, at the time of the call; "{name}" placeholders in the URL
    // are not replaced.
    Start(RunFetch(useOverride ? urls_.ApplyOverride(std::move(url)) : std::move(url),
                   urls_.StallTimeout(), op));
    return op;
}

Routine ContentSystem::RunFetch(std::string url, float stallTimeout,
                                std::shared_ptr<TextOperation> op) {
    // The engine:: prefix is needed, since a plain FetchText would name the member function.
    op->Finish(co_await engine::FetchText(std::move(url), stallTimeout));
}

}  // namespace dh::engine
