// ApplicationPauseSignal: Signal:Add(fn) / Signal:Remove(fn).
#include "core/ApplicationPauseSignal.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/core/CoreBindings.h"
#include "lua/bind/core/SignalBinding.h"

namespace dh::lua {

// Add and Remove take the same template arguments, so both reach the one shared signal and build
// the same Handler type, where keys can match. Handlers get a single bool.
void BindApplicationPauseSignal(lua_State* L) {
    ClassBuilder(L, "ApplicationPauseSignal", "Pause or focus loss (true), resume (false)")
        .Function("Add", SignalAdd<ApplicationPauseSignal, bool>,
                  "fun(self, fn: fun(paused: boolean))")
        .Function("Remove", SignalRemove<ApplicationPauseSignal, bool>,
                  "fun(self, fn: fun(paused: boolean))");
}

}  // namespace dh::lua
