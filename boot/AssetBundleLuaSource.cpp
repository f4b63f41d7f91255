/*
 * Adapts content-system loads to the Lua host's interface. LoadBundlesAsync wraps each bundle of a
 * completed load in a LuaBundle, delivers it and then finishes the LuaBundleLoad, while the two
 * repair routines forward to the version and bundle managers. Each LuaBundle also holds the load
 * handle and the text assets it has handed out.
 */
#include "boot/AssetBundleLuaSource.h"

#include <map>

#include "content/AssetBundleManager.h"
#include "content/VersionManager.h"
#include "engine/content/ContentSystem.h"

namespace dh {
namespace {

class LuaBundle : public ILuaBundle {
  public:
    LuaBundle(engine::AssetBundlePtr bundle, engine::ContentHandle load)
        : bundle_(std::move(bundle)), load_(std::move(load)) {}

    // The loaded asset stays alive until ReleaseTextAsset, as a loaded engine asset does.
    std::optional<std::string> LoadTextAsset(std::string_view name) override {
        auto asset =
            std::dynamic_pointer_cast<engine::TextAsset>(bundle_->LoadAsset(name, "TextAsset"));
        if (!asset) return std::nullopt;
        // A multimap keeps one entry per load, so a name loaded twice needs two releases, and the
        // first leaves the other entry counted.
        loaded_.emplace(std::string(name), asset);
        return asset->Bytes();
    }
    void ReleaseTextAsset(std::string_view name) override {
        auto it = loaded_.find(std::string(name));
        if (it != loaded_.end()) loaded_.erase(it);
    }
    size_t LoadedTextAssetCount() const override { return loaded_.size(); }
    engine::AsyncOperationPtr LoadAllAssetsAsync() override {
        return bundle_->LoadAllAssetsAsync();
    }

  private:
    engine::AssetBundlePtr bundle_;
    engine::ContentHandle load_;
    std::multimap<std::string, std::shared_ptr<engine::TextAsset>> loaded_;
};

}  // namespace

std::string AssetBundleLuaSource::LuaBundleKey() {
    return VersionManager::Instance().vInfo.luaBundleName;
}

std::shared_ptr<LuaBundleLoad> AssetBundleLuaSource::LoadBundlesAsync(const std::string& key) {
    auto load = std::make_shared<LuaBundleLoad>();
    auto op = engine::ContentSystem::Instance().LoadBundleResourcesAsync(key);
    // Bundles go out before Finish, since Finish completes the load and the waiting host then
    // expects its callback to have run. The error text passes through unchanged because the host
    // searches it for the missing-key message.
    op->OnCompleted([load, op](engine::AsyncOperation&) {
        for (const auto& bundle : op->Result())
            load->Deliver(std::make_shared<LuaBundle>(bundle, op));
        const bool ok = op->Status() == engine::OperationStatus::Succeeded;
        load->Finish(ok, ok ? std::string() : op->Error());
    });
    return load;
}

engine::Routine AssetBundleLuaSource::ReloadManifest() {
    co_await VersionManager::Instance().Init();
}

engine::Routine AssetBundleLuaSource::FixContentCache() {
    co_await AssetBundleManager::Instance()->FixContentCache();
}

}  // namespace dh
