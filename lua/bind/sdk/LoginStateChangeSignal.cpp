// LoginStateChangeSignal: Signal:Add(fn) / Signal:Remove(fn); fn() when the session became
// invalid.
#include "lua/ClassBuilder.h"
#include "lua/bind/core/SignalBinding.h"
#include "lua/bind/sdk/SdkBindings.h"
#include "sdk/SDKManager.h"

namespace dh::lua {

void BindLoginStateChangeSignal(lua_State* L) {
    using S = SDKManager::LoginStateChangeSignal;
    ClassBuilder(L, "LoginStateChangeSignal", "The session became invalid")
        .Function("Add", SignalAdd<S>, "fun(self, fn: fun())")
        .Function("Remove", SignalRemove<S>, "fun(self, fn: fun())");
}

}  // namespace dh::lua
