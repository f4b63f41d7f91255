#pragma once
// A loaded bundle: its assets can be read synchronously. Kept in memory while any handle or
// holder keeps the shared pointer.
#include <map>
#include <memory>
#include <string>

#include "engine/content/ContentAssets.h"
#include "engine/content/ContentBundle.h"
#include "engine/content/ContentOperation.h"

namespace dh::engine {

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
  public:
    // `types` gives the catalog type of each asset path (missing paths read as text assets).
    AssetBundle(std::unique_ptr<ContentBundle> bundle, std::string sha256,
                std::map<std::string, std::string> types)
        : bundle_(std::move(bundle)), sha256_(std::move(sha256)), types_(std::move(types)) {}

    const std::string& Name() const { return bundle_->Name(); }
    const std::string& Sha256() const { return sha256_; }
    const std::vector<std::string>& GetAllAssetNames() const { return bundle_->AssetNames(); }
    bool Contains(std::string_view assetName) const { return bundle_->Contains(assetName); }
    // The asset as `type` ("Object": its catalog type); null when absent or undecodable.
    AssetPtr LoadAsset(std::string_view assetName, std::string_view type = "TextAsset") const;
    // Same, with the reason when it fails.
    AssetPtr LoadAsset(std::string_view assetName, std::string_view type, std::string& error) const;
    // Every asset, decoded as its catalog type; completes on the next frame.
    std::shared_ptr<ContentOperationOf<std::vector<AssetPtr>>> LoadAllAssetsAsync() const;

  private:
    std::unique_ptr<ContentBundle> bundle_;
    std::string sha256_;
    std::map<std::string, std::string> types_;
};
using AssetBundlePtr = std::shared_ptr<AssetBundle>;

}  // namespace dh::engine
