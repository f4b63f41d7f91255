#pragma once
// The content classes for scripts, one file each, and the values they hand one another.
#include <cstdint>
#include <lua.hpp>

#include "content/AssetBundleAsyncLoader.h"

namespace dh::lua {

void BindAsset(lua_State* L);
void BindContentHandle(lua_State* L);
void BindVersionInfo(lua_State* L);
void BindAssetBundleAsyncLoader(lua_State* L);
void BindVersionManager(lua_State* L);
void BindUpdateManager(lua_State* L);
void BindAssetBundleManager(lua_State* L);

// Loaders are pooled and lent again after Dispose, so a script's loader value remembers its
// loan: once disposed it reads as null and cannot touch the loader's next loan.
struct LoaderLoan {
    AssetBundleAsyncLoader* loader;
    uint64_t loan;
    bool Current() const { return loader->Loan() == loan; }
};

// An asset value, or nil for none.
void PushAsset(lua_State* L, engine::AssetPtr asset);
// A content handle value, or nil for none.
void PushContentHandle(lua_State* L, engine::ContentHandle handle);
// The handle of argument `index`: null for nil, else a Lua error unless it is a handle (call
// before creating C++ objects).
engine::ContentHandle OptContentHandle(lua_State* L, int index);
// A loan of `loader` as a script value; nil when there is no pooled loader.
void PushLoader(lua_State* L, AssetBundleAsyncLoader* loader);

}  // namespace dh::lua
