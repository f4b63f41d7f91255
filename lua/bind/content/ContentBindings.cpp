// Content delivery for scripts: the version manifest (VersionManager and its VersionInfo
// record), the content update (UpdateManager) and content loading (AssetBundleManager and its
// loaders).
//
//   coroutine.yield(VersionManager.Instance:Init())
//   local bundle = VersionManager.Instance.vInfo.luaBundleName
//
//   local loader = AssetBundleManager.Instance:LoadAssetAsync(path, "TextAsset", 0, false)
//   coroutine.yield(loader)            -- inside Coroutine.Start
//   local text = loader.asset and loader.asset.text
//   AssetBundleManager.Instance:ReleaseResourceByHandle(loader.handle)  -- when done with it
//   loader:Dispose()
#include "lua/bind/content/ContentBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindContent(lua_State* L) {
    BindAsset(L);
    BindContentHandle(L);
    BindVersionInfo(L);
    BindAssetBundleAsyncLoader(L);
    BindVersionManager(L);
    BindUpdateManager(L);
    BindAssetBundleManager(L);
}

}  // namespace dh::lua
