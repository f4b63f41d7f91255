// The boot classes for scripts: LuaZip, LuaUpdater, the Lua host LuaManagerPVP and its LuaEnv.
#include "lua/bind/boot/BootBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindBoot(lua_State* L) {
    BindLuaZip(L);
    BindLuaUpdater(L);
    BindLuaEnv(L);
    BindLuaManagerPVP(L);
}

}  // namespace dh::lua
