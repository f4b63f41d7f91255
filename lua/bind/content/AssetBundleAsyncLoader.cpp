// AssetBundleAsyncLoader: a pooled load by address that a coroutine can yield to wait for.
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
int Await(lua_State* L) {
    LoanValue::Check(L, 1);
    PushWait(L, LoaderWait(L, 1));
    return 1;
}
int Dispose(lua_State* L) {
    LoaderLoan& loan = LoanValue::Check(L, 1);
    if (loan.Current()) loan.loader->Dispose();
    return 0;
}
int IsNull(lua_State* L) {
    Push(L, !LoanValue::Check(L, 1).Current());
    return 1;
}

}  // namespace

void BindAssetBundleAsyncLoader(lua_State* L) {
    LoanValue(L, "AssetBundleAsyncLoader",
              "A pooled load by address: yield it inside Coroutine.Start to wait, read asset, "
              "then Dispose (it reads as null afterwards)")
        .Field("isDone", IsDone, "boolean")
        .Field("isOver", IsDone, "boolean")
        .Field("progress", Progress, "number")
        .Field("Sequence", Sequence, "integer")
        .Field("asset", Asset, "Asset?")
        .Method("Await", Await, "fun(): Wait")
        .Method("Dispose", Dispose, "fun()")
        .Method("IsNull", IsNull, "fun(): boolean")
        .Awaitable(LoaderWait);
}

}  // namespace dh::lua
