// Core services for scripts: the pause signal, GameUtility, EngineObjectExtention, the
// TimeMgr helpers and the settings reads.
#include "lua/bind/core/CoreBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindCore(lua_State* L) {
    BindApplicationPauseSignal(L);
    BindGameUtility(L);
    BindEngineObjectExtention(L);
    BindTimeMgr(L);
    BindSettings(L);
}

}  // namespace dh::lua
