#pragma once
// Loaders: small pooled objects a load by address returns at once. A loader becomes done when
// the content system has delivered the asset (or failed: the asset is then null); the caller
// waits on it, takes the asset and disposes the loader back to the pool.
//
//   auto* loader = AssetBundleManager::Instance()->LoadAssetAsync(address, "TextAsset", 0, false);
//   co_await loader->Await();
//   use(loader->asset);
//   loader->Dispose();
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/content/ContentAssets.h"
#include "engine/content/ContentOperation.h"
#include "engine/core/Routine.h"

namespace dh {

class ResourceAsyncOperation {
  public:
    virtual ~ResourceAsyncOperation() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const = 0;
    bool isDone() const { return IsDone(); }
    float progress() const { return Progress(); }
    // What a routine waits on: done once IsDone() is true (checked every frame).
    engine::Wait Await() const {
        return engine::Wait::Until([this] { return IsDone(); });
    }
    void Reset() {}
};

class BaseAssetAsyncLoader : public ResourceAsyncOperation {
  public:
    engine::AssetPtr asset;
    engine::ContentHandle handle;
    virtual void Dispose() { asset = nullptr; }
};

class AssetBundleAsyncLoader : public BaseAssetAsyncLoader {
  public:
    bool isOver = false;
    int32_t Sequence = 0;

    // The oldest free loader, or a new one with the next sequence number.
    static AssetBundleAsyncLoader* Get();
    static void Recycle(AssetBundleAsyncLoader* loader);

    void SetAsset(engine::AssetPtr obj, engine::ContentHandle ophandle);
    bool IsDone() const override { return isOver; }
    float Progress() const override { return isOver ? 1.0f : 0.0f; }
    // Back to the pool. A second Dispose of the same loan is ignored (and logged), and a load
    // that completes after its loader was disposed no longer touches it.
    void Dispose() override;

    // Identifies the current loan: changes every time the loader goes back to the pool.
    uint64_t Loan() const { return loan_; }

    // The pool belongs to the current engine: a new engine starts with none.
    static size_t PoolCount();
    static int32_t CreatedCount();

  private:
    struct Pool;
    static Pool& ThePool();
    AssetBundleAsyncLoader() = default;
    bool inPool_ = false;
    uint64_t loan_ = 0;
};

}  // namespace dh
