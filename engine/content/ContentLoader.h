#pragma once
// Typed loads by address. A load finds the key's location in the held catalogs, brings in its
// bundle and every bundle that one depends on (from the package, or through the bundle cache),
// and reads the asset. Loaded bundles are shared while anything holds them: each operation
// holds what it loaded until it is released, and a bundle nothing holds is unloaded.
// Loads never complete inside the call that starts them.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AssetBundle.h"
#include "engine/content/BundleCache.h"
#include "engine/content/CatalogStore.h"
#include "engine/content/ContentOperation.h"
#include "engine/content/ContentUrlResolver.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace dh::engine {

class ContentLoader {
  public:
    using LoadOperation = ContentOperationOf<AssetPtr>;
    using BundlesOperation = ContentOperationOf<std::vector<AssetBundlePtr>>;

    ContentLoader(const CatalogStore& catalogs, BundleCache& bundles,
                  const ContentUrlResolver& urls);

    // The asset at `key` as `type` ("Object": any type; "Sprite" also finds a "Texture2D").
    // Fails with "No Location found for Key=..." when no catalog has the key for that type.
    std::shared_ptr<LoadOperation> LoadAssetAsync(std::string key, std::string type);
    // Every bundle resource the key addresses (locations of type "AssetBundle").
    std::shared_ptr<BundlesOperation> LoadBundleResourcesAsync(std::string key);
    // Drops the operation's hold on its results; releasing twice or a null handle does nothing.
    void Release(const ContentHandle& handle) const;
    // Where `bundle` comes from, its URL resolved.
    BundleSource SourceOf(const BundleInfo& bundle) const;

  private:
    Routine RunLoad(std::string key, std::string type, std::shared_ptr<LoadOperation> op);
    Routine RunLoadBundles(std::string key, std::shared_ptr<BundlesOperation> op);
    // Loads `bundle` of the catalog and its dependencies, the bundle itself last.
    RoutineOf<Result<std::vector<AssetBundlePtr>>> AcquireWithDependencies(std::string catalogId,
                                                                           std::string bundle);
    // Loads one bundle, or shares it when it is loaded already.
    RoutineOf<Result<AssetBundlePtr>> Acquire(BundleSource source,
                                              std::map<std::string, std::string> types);

    const CatalogStore& catalogs_;
    BundleCache& bundles_;
    const ContentUrlResolver& urls_;
    std::map<std::string, std::weak_ptr<AssetBundle>, std::less<>> loaded_;  // by sha256
};

}  // namespace dh::engine
