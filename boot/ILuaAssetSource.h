#pragma once
// What the Lua host needs of the content system: the Lua script bundle loaded by address, its
// text assets, and the repair steps for a bundle key the device's catalogs do not know. The
// content system implements it; tests use an in-memory source.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Routine.h"

namespace dh {

// A loaded Lua script bundle.
class ILuaBundle {
  public:
    virtual ~ILuaBundle() = default;
    // The bytes of the text asset `name`, loaded synchronously; nullopt when the bundle has no
    // such asset.
    virtual std::optional<std::string> LoadTextAsset(std::string_view name) = 0;
    // Destroys the loaded text asset `name` (its bytes are no longer needed).
    virtual void ReleaseTextAsset(std::string_view name) = 0;
    // Text assets loaded and not released yet.
    virtual size_t LoadedTextAssetCount() const = 0;
    // Loads every asset of the bundle into memory; completes when all are loaded.
    virtual engine::AsyncOperationPtr LoadAllAssetsAsync() = 0;
};

// The load of every bundle resource addressed by one key.
class LuaBundleLoad : public engine::AsyncOperation {
  public:
    // Valid once done.
    bool Succeeded() const { return succeeded_; }
    // The failure's exception message; empty on success or a failure without exception
    // (a key the catalogs do not hold gives one containing "No Location found for Key").
    const std::string& ExceptionMessage() const { return exceptionMessage_; }

    // For the source: each delivered bundle resource, then the end of the load.
    void Deliver(const std::shared_ptr<ILuaBundle>& bundle) {
        if (onBundle_) onBundle_(bundle);
    }
    void Finish(bool succeeded, std::string exceptionMessage = {}) {
        succeeded_ = succeeded;
        exceptionMessage_ = std::move(exceptionMessage);
        Complete();
    }
    void SetOnBundle(std::function<void(const std::shared_ptr<ILuaBundle>&)> onBundle) {
        onBundle_ = std::move(onBundle);
    }

  private:
    bool succeeded_ = false;
    std::string exceptionMessage_;
    std::function<void(const std::shared_ptr<ILuaBundle>&)> onBundle_;
};

class ILuaAssetSource {
  public:
    virtual ~ILuaAssetSource() = default;
    // VersionManager.Instance.vInfo.luaBundleName.
    virtual std::string LuaBundleKey() = 0;
    // Starts loading every bundle resource addressed by `key`; the host sets the bundle
    // callback before the first frame passes.
    virtual std::shared_ptr<LuaBundleLoad> LoadBundlesAsync(const std::string& key) = 0;
    // VersionManager.Init(): download and parse the manifest again.
    virtual engine::Routine ReloadManifest() = 0;
    // AssetBundleManager.FixContentCache(): delete the content cache, re-run the update.
    virtual engine::Routine FixContentCache() = 0;
};

}  // namespace dh
