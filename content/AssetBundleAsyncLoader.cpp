/*
 * Lends out reusable loaders and takes them back. Get serves the front of the queue and Dispose
 * returns a loader to its end through Recycle, once the asset is dropped and the loan number
 * raised. SetAsset ends a wait, for a failed load as well.
 */
#include "content/AssetBundleAsyncLoader.h"

#include "core/LogUtility.h"
#include "engine/core/Services.h"

namespace dh {

// `pool` holds plain pointers to the free loaders, while `all` keeps each one alive, so recycling
// never destroys a loader.
struct AssetBundleAsyncLoader::Pool {
    std::deque<AssetBundleAsyncLoader*> pool;
    int32_t sequence = 0;
    std::vector<std::unique_ptr<AssetBundleAsyncLoader>> all;  // owns every loader
};

AssetBundleAsyncLoader::Pool& AssetBundleAsyncLoader::ThePool() {
    return engine::Services::Current().Get<Pool>();
}

size_t AssetBundleAsyncLoader::PoolCount() {
    return ThePool().pool.size();
}

int32_t AssetBundleAsyncLoader::CreatedCount() {
    return ThePool().sequence;
}

AssetBundleAsyncLoader* AssetBundleAsyncLoader::Get() {
    Pool& p = ThePool();
    if (!p.pool.empty()) {
        AssetBundleAsyncLoader* loader = p.pool.front();
        p.pool.pop_front();
        loader->inPool_ = false;
        return loader;
    }
    ++p.sequence;
    p.all.push_back(std::unique_ptr<AssetBundleAsyncLoader>(new AssetBundleAsyncLoader()));
    p.all.back()->Sequence = p.sequence;
    return p.all.back().get();
}

void AssetBundleAsyncLoader::Recycle(AssetBundleAsyncLoader* loader) {
    loader->inPool_ = true;
    ThePool().pool.push_back(loader);
}

void AssetBundleAsyncLoader::SetAsset(engine::AssetPtr obj, engine::ContentHandle ophandle) {
    asset = std::move(obj);
    handle = std::move(ophandle);
    isOver = true;
}

void AssetBundleAsyncLoader::Dispose() {
    if (inPool_) {
        LogUtility::LogWarning("AssetBundleAsyncLoader " + std::to_string(Sequence) +
                               " disposed twice");
        return;
    }
    asset = nullptr;
    isOver = false;
    // A load started under loan 0 finds 1 here and leaves the loader alone, even if it has been
    // lent out again.
    ++loan_;
    Recycle(this);
}

}  // namespace dh
