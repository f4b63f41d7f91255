// Core services for scripts: the pause signal, GameUtility, EngineObjectExtention and the
// TimeMgr helpers.
#include "lua/bind/core/CoreBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindCore(lua_State* L) {
    BindApplicationPauseSignal(L);
    BindGameUtility(L);
    BindEngineObjectExtention(L);
    BindTimeMgr(L);
}

}  // namespace dh::lua
