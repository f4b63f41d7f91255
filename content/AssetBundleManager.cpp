/*
 * Turns a load by address and type name into a pooled loader that is filled in later by a
 * completion callback. LoadAssetAsync settles the path and type, and LoadResource starts the
 * operation. Launch and cache repair both end in UpdateManager's InitializeAsync.
 */
#include "content/AssetBundleManager.h"

#include "content/AssetTypeName.h"
#include "content/UpdateManager.h"
#include "core/LogUtility.h"

namespace dh {

// The result views the argument's own characters, so it must not outlive them. A name without a
// separator comes back whole.
std::string_view AssetBundleManager::SimpleTypeName(std::string_view typeName) {
    size_t cut = typeName.find_last_of(".:");
    return cut == std::string_view::npos ? typeName : typeName.substr(cut + 1);
}

BaseAssetAsyncLoader* AssetBundleManager::LoadAssetAsync(std::string assetPath,
                                                         std::string_view assetType,
                                                         int32_t platform, bool bNeedFixPath) {
    if (platform == 3 && bNeedFixPath) assetPath = "Assets/RoreZOR/AssetsPackage/" + assetPath;
    const std::string_view simple = SimpleTypeName(assetType);
    for (const char* typed : {AssetTypeName::Sprite, AssetTypeName::Material,
                              AssetTypeName::TextAsset, AssetTypeName::AnimationClip})
        if (simple == typed) return LoadResource(assetPath, typed);
    // Any other type name, such as "X.Texture", is loaded untyped rather than refused.
    return LoadResource(assetPath, "Object");
}

BaseAssetAsyncLoader* AssetBundleManager::LoadResource(const std::string& path,
                                                       const std::string& type) {
    AssetBundleAsyncLoader* loader = AssetBundleAsyncLoader::Get();
    auto op = engine::ContentSystem::Instance().LoadAssetAsync(path, type);
    // Taken before the callback is registered, so it names the loan this load belongs to.
    const uint64_t loan = loader->Loan();
    // The callback reaches the operation through its argument: capturing it would make the
    // operation own itself, and a load still pending at shutdown would never be freed.
    op->OnCompleted([loader, loan](engine::AsyncOperation& done) {
        if (loader->Loan() != loan) return;  // disposed before the load completed
        auto load =
            std::static_pointer_cast<engine::ContentSystem::LoadOperation>(done.shared_from_this());
        // A failure also goes through SetAsset, with a null asset: otherwise the waiting routine
        // would never wake. The operation is passed along so that the waiter can read its error.
        loader->SetAsset(
            load->Status() == engine::OperationStatus::Succeeded ? load->Result() : nullptr, load);
    });
    return loader;
}

void AssetBundleManager::ReleaseResourceByHandle(const engine::ContentHandle& handle) {
    if (handle && handle->IsValid()) engine::ContentSystem::Instance().Release(handle);
}

engine::Routine AssetBundleManager::InitializeAsync() {
    co_await UpdateManager::Instance()->InitializeAsync();
}

// A failed deletion is only logged; the update runs again either way.
engine::Routine AssetBundleManager::FixContentCache() {
    auto& content = engine::ContentSystem::Instance();
    if (auto deleted = content.DeleteCache(); !deleted)
        LogUtility::LogError("无法删除文件夹: " + deleted.Error());
    content.ReleaseCatalogCheck();
    co_await UpdateManager::Instance()->InitializeAsync();
}

}  // namespace dh
