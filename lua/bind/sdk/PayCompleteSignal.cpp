// PayCompleteSignal: Signal:Add(fn) / Signal:Remove(fn); fn(0) when an order was confirmed,
// fn(1) when a payment failed.
#include "lua/ClassBuilder.h"
#include "lua/bind/core/SignalBinding.h"
#include "lua/bind/sdk/SdkBindings.h"
#include "sdk/SDKManager.h"

namespace dh::lua {

void BindPayCompleteSignal(lua_State* L) {
    using S = SDKManager::PayCompleteSignal;
    ClassBuilder(L, "PayCompleteSignal", "A payment's end: 0 order confirmed, 1 payment failed")
        .Function("Add", SignalAdd<S, int32_t>, "fun(self, fn: fun(code: integer))")
        .Function("Remove", SignalRemove<S, int32_t>, "fun(self, fn: fun(code: integer))");
}

}  // namespace dh::lua
