/*
 * Adapts a pooled loader to the table reader's TableAssetLoad: the result object is returned at
 * once, and a routine fills it when the loader is done.
 */
#include "content/AssetBundleTableSource.h"

#include "content/AssetBundleManager.h"
#include "content/AssetTypeName.h"

namespace dh {

std::shared_ptr<TableAssetLoad> AssetBundleTableSource::LoadTextAsync(std::string_view address) {
    auto load = std::make_shared<TableAssetLoad>();
    auto* loader =
        static_cast<AssetBundleAsyncLoader*>(AssetBundleManager::Instance()->LoadAssetAsync(
            std::string(address), AssetTypeName::TextAsset, 0, false));
    const std::string name(address);
    // Polled each frame by the engine's routine runner through the loader.
    engine::Engine::Current().Routines().Start(
        [](AssetBundleAsyncLoader* l, std::shared_ptr<TableAssetLoad> out,
           std::string what) -> engine::Routine {
            co_await l->Await();
            auto text = std::dynamic_pointer_cast<engine::TextAsset>(l->asset);
            // Text and error are both taken before Dispose, which clears the asset and frees the
            // loader for another load.
            std::string error = l->handle ? l->handle->Error() : std::string();
            l->Dispose();
            if (text)
                out->Succeed(text->Bytes());
            else
                out->Fail("table asset " + what + " not loaded: " + error);
        }(loader, load, name),
        nullptr);
    return load;
}

}  // namespace dh
