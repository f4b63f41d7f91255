// The boot classes for scripts: LuaZip, LuaUpdater and the Lua host LuaManagerPVP.
#include "lua/bind/boot/BootBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindBoot(lua_State* L) {
    BindLuaZip(L);
    BindLuaUpdater(L);
    BindLuaManagerPVP(L);
}

}  // namespace dh::lua
