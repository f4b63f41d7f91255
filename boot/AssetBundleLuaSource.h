#pragma once
// The Lua host's view of the content system: the Lua bundle by its manifest key, its script
// assets, and the repair round (manifest again, then the cache rebuilt).
#include "boot/ILuaAssetSource.h"

namespace dh {

class AssetBundleLuaSource : public ILuaAssetSource {
  public:
    std::string LuaBundleKey() override;
    // The load's handle is kept by the load: the bundle stays loaded while the host holds it.
    std::shared_ptr<LuaBundleLoad> LoadBundlesAsync(const std::string& key) override;
    engine::Routine ReloadManifest() override;
    engine::Routine FixContentCache() override;
};

}  // namespace dh
