#pragma once
// The one entry point for loading content by address, the start of the content update during
// the launch, and the repair of the content cache.
#include <string>
#include <string_view>

#include "content/AssetBundleAsyncLoader.h"
#include "core/ComponentSingleton.h"
#include "engine/content/ContentSystem.h"

namespace dh {

class AssetBundleManager : public ComponentSingleton<AssetBundleManager> {
  public:
    // The content system's cache folder (placeholder form, resolved at run time).
    static constexpr const char* kCacheDataFolder = engine::ContentSystem::kDefaultCacheFolder;

    bool IsBattle = false;

    // `assetType` is a type name; only its simple name counts ("X.Sprite" loads a sprite).
    BaseAssetAsyncLoader* LoadAssetAsync(std::string assetPath, std::string_view assetType,
                                         int32_t platform, bool bNeedFixPath);
    // Loads `path` as the content type `type` ("TextAsset", "Sprite", ..., "Object" for any).
    BaseAssetAsyncLoader* LoadResource(const std::string& path, const std::string& type);
    void ReleaseResourceByHandle(const engine::ContentHandle& handle);

    engine::Routine InitializeAsync();
    // Deletes the content cache and runs the content update again.
    engine::Routine FixContentCache();

    void LoadScence(const std::string&, int32_t) {}
    void UnloadScene(const std::string&) {}
    void ReleaseAsset() {}

    // "a.b.Sprite" -> "Sprite", "a::b::Material" -> "Material".
    static std::string_view SimpleTypeName(std::string_view typeName);
};

}  // namespace dh
