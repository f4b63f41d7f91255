/*
 * Turns content keys into loaded assets and bundles. The public load calls create an operation,
 * start a routine that completes it later, and return at once. The routine searches the catalogs,
 * acquires the bundle with its dependencies one by one, and makes the operation hold them. The
 * loader itself keeps weak pointers by digest, so the operations' holds, not this class, keep a
 * bundle loaded. Catalogs may change while a routine waits, so what is needed later is copied
 * first.
 */
#include "engine/content/ContentLoader.h"

#include "engine/core/Engine.h"

namespace dh::engine {
namespace {

// The catalog type of each asset path of `bundle`.
std::map<std::string, std::string> AssetTypes(const ContentCatalog& catalog,
                                              std::string_view bundle) {
    std::map<std::string, std::string> types;
    // If a path is listed under several keys, the first location's type is kept.
    for (const auto& l : catalog.locations)
        if (l.bundle == bundle && !l.IsBundleResource()) types.emplace(l.path, l.type);
    return types;
}

// The match goes one way: a "Sprite" request accepts a "Texture2D" location, but not the reverse.
// "Object" and "TextAsset" accept any asset location, yet not a bundle resource.
bool TypeMatches(const ContentLocation& l, std::string_view type) {
    if (type == kBundleResourceType) return l.IsBundleResource();
    if (l.IsBundleResource()) return false;
    return type == "Object" || type == "TextAsset" || l.type == type ||
           (type == "Sprite" && l.type == "Texture2D");
}

void Start(Routine routine) {
    Engine::Current().Routines().Start(std::move(routine), nullptr);
}

std::string NotFound(std::string_view key, std::string_view type) {
    return "No Location found for Key=" + std::string(key) + ", Type=" + std::string(type);
}

}  // namespace

ContentLoader::ContentLoader(const CatalogStore& catalogs, BundleCache& bundles,
                             const ContentUrlResolver& urls)
    : catalogs_(catalogs), bundles_(bundles), urls_(urls) {}

BundleSource ContentLoader::SourceOf(const BundleInfo& bundle) const {
    return BundleSource::For(bundle, urls_.RequestUrl(bundle.url));
}

void ContentLoader::Release(const ContentHandle& handle) const {
    if (handle && handle->IsValid()) handle->Release();
}

std::shared_ptr<ContentLoader::LoadOperation> ContentLoader::LoadAssetAsync(std::string key,
                                                                            std::string type) {
    // Shared between caller and routine, so the load can finish even if the caller drops its
    // handle.
    auto op = std::make_shared<LoadOperation>();
    Start(RunLoad(std::move(key), std::move(type), op));
    return op;
}

Routine ContentLoader::RunLoad(std::string key, std::string type,
                               std::shared_ptr<LoadOperation> op) {
    // Waiting first lets the caller receive the operation before it can end, even when the key is
    // unknown.
    co_await Wait::NextFrame();
    const ContentCatalog* owner = nullptr;
    const ContentLocation* location = nullptr;
    // Catalog order decides: the first catalog with a matching location wins, and within it the
    // first match.
    for (const auto& catalog : catalogs_.Catalogs()) {
        for (const ContentLocation* l : catalog.Locate(key))
            if (TypeMatches(*l, type)) {
                owner = &catalog;
                location = l;
                break;
            }
        if (location) break;
    }
    if (!location) {
        op->Fail(NotFound(key, type));
        co_return;
    }
    // `location` points into a catalog that may be replaced during the await below, so the path is
    // copied and neither pointer is used afterwards.
    const std::string path = location->path;
    auto bundles = co_await AcquireWithDependencies(owner->id, location->bundle);
    if (!bundles) {
        op->Fail(bundles.Error());
        co_return;
    }
    std::string error;
    // back() is the bundle that holds the asset, as dependencies come before it.
    AssetPtr asset = bundles.Value().back()->LoadAsset(path, type, error);
    if (!asset) {
        op->Fail(error);
        co_return;
    }
    // The holds are in place before Finish completes the operation, so whoever it wakes finds the
    // bundles kept alive.
    for (const auto& b : bundles.Value()) op->Hold(b);
    op->Finish(std::move(asset));
}

std::shared_ptr<ContentLoader::BundlesOperation> ContentLoader::LoadBundleResourcesAsync(
    std::string key) {
    auto op = std::make_shared<BundlesOperation>();
    Start(RunLoadBundles(std::move(key), op));
    return op;
}

Routine ContentLoader::RunLoadBundles(std::string key, std::shared_ptr<BundlesOperation> op) {
    co_await Wait::NextFrame();
    // Names are collected before the first load suspends, so no catalog is being iterated across
    // an await.
    std::vector<std::pair<std::string, std::string>> targets;  // catalog id, bundle
    for (const auto& catalog : catalogs_.Catalogs())
        for (const ContentLocation* l : catalog.Locate(key))
            if (l->IsBundleResource()) targets.emplace_back(catalog.id, l->bundle);
    if (targets.empty()) {
        op->Fail(NotFound(key, kBundleResourceType));
        co_return;
    }
    for (const auto& [catalogId, bundle] : targets) {
        auto bundles = co_await AcquireWithDependencies(catalogId, bundle);
        if (!bundles) {
            op->Fail(bundles.Error());
            co_return;
        }
        // Dependencies are held but not listed in the result. If a later target fails, those
        // gathered so far stay held until release.
        for (const auto& b : bundles.Value()) op->Hold(b);
        op->MutableResult().push_back(bundles.Value().back());
    }
    op->Succeed();
}

RoutineOf<Result<std::vector<AssetBundlePtr>>> ContentLoader::AcquireWithDependencies(
    std::string catalogId, std::string bundle) {
    const ContentCatalog* catalog = catalogs_.Find(catalogId);
    if (!catalog) co_return Failure{"catalog " + catalogId + " is gone"};
    // Sources and types are copied out before the first await, after which `catalog` is not
    // touched again.
    std::vector<std::pair<BundleSource, std::map<std::string, std::string>>> parts;
    for (const BundleInfo* b : catalog->WithDependencies(bundle))
        parts.emplace_back(SourceOf(*b), AssetTypes(*catalog, b->name));
    std::vector<AssetBundlePtr> loaded;
    for (auto& [source, types] : parts) {
        Result<AssetBundlePtr> one = co_await Acquire(source, types);
        if (!one) co_return Failure{one.Error()};
        loaded.push_back(std::move(one).Value());
    }
    co_return std::move(loaded);
}

RoutineOf<Result<AssetBundlePtr>> ContentLoader::Acquire(BundleSource source,
                                                         std::map<std::string, std::string> types) {
    const BundleInfo& b = source.bundle;
    // A bundle that is still alive is shared, and it keeps the asset types it was built with;
    // `types` is then ignored. An expired entry falls through to a fresh load.
    if (auto it = loaded_.find(b.sha256); it != loaded_.end())
        if (auto live = it->second.lock()) co_return live;
    Result<std::string> bytes = co_await bundles_.ReadVerified(source);
    if (!bytes) co_return Failure{bytes.Error()};
    std::string error;
    auto bundle = ContentBundle::Open(b.name, std::move(bytes).Value(), error);
    if (!bundle) co_return Failure{error};
    auto live = std::make_shared<AssetBundle>(std::move(bundle), b.sha256, std::move(types));
    // Stored as a weak pointer, so the map does not keep the bundle loaded. The entry outlasts the
    // bundle and is overwritten by the next load.
    loaded_[b.sha256] = live;
    co_return live;
}

}  // namespace dh::engine
