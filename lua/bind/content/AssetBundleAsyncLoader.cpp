// AssetBundleAsyncLoader: a pooled load by address that a coroutine can yield to wait for. The
// class table holds the pool's Get and Recycle; the loans scripts hold carry the loader's
// fields and methods.
#include "content/AssetBundleAsyncLoader.h"

#include <stdexcept>

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

using LoanValue = ValueType<LoaderLoan>;

// The loader of a loan that has not been disposed, else a Lua error.
AssetBundleAsyncLoader& CheckLoader(lua_State* L) {
    LoaderLoan& loan = LoanValue::Check(L, 1);
    if (!loan.Current()) luaL_error(L, "the loader has been disposed");
    return *loan.loader;
}

// Done when the load has completed, or when the loan ended (nothing left to wait for).
engine::Wait LoaderWait(lua_State* L, int index) {
    const LoaderLoan loan = *static_cast<LoaderLoan*>(lua_touserdata(L, index));
    return engine::Wait::Until([loan] { return !loan.Current() || loan.loader->IsDone(); });
}

int IsDone(lua_State* L) {
    Push(L, CheckLoader(L).IsDone());
    return 1;
}
int Progress(lua_State* L) {
    Push(L, CheckLoader(L).Progress());
    return 1;
}
int Sequence(lua_State* L) {
    Push(L, CheckLoader(L).Sequence);
    return 1;
}
int Asset(lua_State* L) {
    PushAsset(L, CheckLoader(L).asset);
    return 1;
}
int Handle(lua_State* L) {
    PushContentHandle(L, CheckLoader(L).handle);
    return 1;
}
// SetAsset(obj, ophandle): the load is over with that asset and handle (either may be nil).
int SetAsset(lua_State* L) {
    AssetBundleAsyncLoader& loader = CheckLoader(L);
    engine::AssetPtr* asset =
        lua_isnoneornil(L, 2) ? nullptr : &ValueType<engine::AssetPtr>::Check(L, 2);
    engine::ContentHandle handle = OptContentHandle(L, 3);
    loader.SetAsset(asset ? *asset : nullptr, std::move(handle));
    return 0;
}
int Await(lua_State* L) {
    LoanValue::Check(L, 1);
    PushWait(L, LoaderWait(L, 1));
    return 1;
}
// Ends the loan: the loader goes back to the pool and the value reads as null.
int Dispose(lua_State* L) {
    LoaderLoan& loan = LoanValue::Check(L, 1);
    if (loan.Current()) loan.loader->Dispose();
    return 0;
}
int IsNull(lua_State* L) {
    Push(L, !LoanValue::Check(L, 1).Current());
    return 1;
}

int Get(lua_State* L) {
    PushLoader(L, AssetBundleAsyncLoader::Get());
    return 1;
}
int Recycle(lua_State* L) {
    LoaderLoan& loan = LoanValue::Check(L, 1);
    if (loan.Current()) loan.loader->Dispose();
    return 0;
}

}  // namespace

void PushLoader(lua_State* L, AssetBundleAsyncLoader* loader) {
    if (!loader) throw std::runtime_error("the load gave no pooled loader");
    LoanValue::Push(L, LoaderLoan{loader, loader->Loan()});
}

void BindAssetBundleAsyncLoader(lua_State* L) {
    ClassBuilder(L, "AssetBundleAsyncLoader",
                 "A pooled load by address: yield it inside Coroutine.Start to wait, read asset, "
                 "then Dispose (it reads as null afterwards)")
        .Function("Get", Get, "fun(): AssetBundleAsyncLoader")
        .Function("Recycle", Recycle, "fun(loader: AssetBundleAsyncLoader)");
    // The loans join the class's record in the stubs.
    LoanValue(L, "AssetBundleAsyncLoader", "A pooled load by address")
        .Field("isDone", IsDone, "boolean")
        .Field("isOver", IsDone, "boolean")
        .Field("progress", Progress, "number")
        .Field("Sequence", Sequence, "integer")
        .Field("asset", Asset, "Asset?")
        .Field("handle", Handle, "ContentHandle?")
        .Method("IsDone", IsDone, "fun(): boolean")
        .Method("Progress", Progress, "fun(): number")
        .Method("SetAsset", SetAsset, "fun(obj: Asset?, ophandle: ContentHandle?)")
        .Method("Await", Await, "fun(): Wait")
        .Method("Dispose", Dispose, "fun()")
        .Method("IsNull", IsNull, "fun(): boolean")
        .Awaitable(LoaderWait);
}

}  // namespace dh::lua
