#include "content/AssetBundleAsyncLoader.h"

#include "core/LogUtility.h"

namespace dh {

AssetBundleAsyncLoader* AssetBundleAsyncLoader::Get() {
    if (!pool.empty()) {
        AssetBundleAsyncLoader* loader = pool.front();
        pool.pop_front();
        loader->inPool_ = false;
        return loader;
    }
    ++sequence;
    all_.push_back(std::unique_ptr<AssetBundleAsyncLoader>(new AssetBundleAsyncLoader()));
    all_.back()->Sequence = sequence;
    return all_.back().get();
}

void AssetBundleAsyncLoader::Recycle(AssetBundleAsyncLoader* loader) {
    loader->inPool_ = true;
    pool.push_back(loader);
}

void AssetBundleAsyncLoader::SetAsset(engine::AssetPtr obj, engine::ContentHandle ophandle) {
    asset = std::move(obj);
    handle = std::move(ophandle);
    isOver = true;
}

void AssetBundleAsyncLoader::Dispose() {
    if (inPool_) {
        LogUtility::LogWarning("AssetBundleAsyncLoader " + std::to_string(Sequence) + " disposed twice");
        return;
    }
    asset = nullptr;
    isOver = false;
    ++loan_;
    Recycle(this);
}

}  // namespace dh
