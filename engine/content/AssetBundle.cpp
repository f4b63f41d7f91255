/*
 * Reads assets out of a bundle and decodes them, one at a time or all together. LoadAllAssetsAsync
 * starts a routine that goes through the same LoadAsset for each name and hands the results over
 * in a shared operation.
 */
#include "engine/content/AssetBundle.h"

#include "engine/core/Engine.h"

namespace dh::engine {
namespace {

// Both pointers are taken by value, so the bundle and the operation outlive the wait even if the
// caller drops them.
Routine LoadAll(std::shared_ptr<const AssetBundle> bundle,
                std::shared_ptr<ContentOperationOf<std::vector<AssetPtr>>> op) {
    co_await Wait::NextFrame();
    for (const auto& name : bundle->GetAllAssetNames())
        if (AssetPtr asset = bundle->LoadAsset(name, "Object"))
            op->MutableResult().push_back(asset);
    op->Succeed();
}

}  // namespace

AssetPtr AssetBundle::LoadAsset(std::string_view assetName, std::string_view type) const {
    std::string error;
    return LoadAsset(assetName, type, error);
}

AssetPtr AssetBundle::LoadAsset(std::string_view assetName, std::string_view type,
                                std::string& error) const {
    auto bytes = bundle_->Read(assetName, error);
    if (!bytes) return nullptr;
    auto it = types_.find(std::string(assetName));
    std::string locationType = it == types_.end() ? "TextAsset" : it->second;
    return DecodeAsset(type, locationType, std::string(assetName), std::move(*bytes), error);
}

std::shared_ptr<ContentOperationOf<std::vector<AssetPtr>>> AssetBundle::LoadAllAssetsAsync() const {
    auto op = std::make_shared<ContentOperationOf<std::vector<AssetPtr>>>();
    // shared_from_this needs the bundle to be owned by a shared_ptr already.
    Engine::Current().Routines().Start(LoadAll(shared_from_this(), op), nullptr);
    return op;
}

}  // namespace dh::engine
