// LuaUpdater: forwards the frame callbacks to the Lua globals; scripts only hold it.
#include "lua/ClassBuilder.h"
#include "lua/bind/boot/BootBindings.h"

namespace dh::lua {

void BindLuaUpdater(lua_State* L) {
    ClassBuilder(L, "LuaUpdater", "Forwards the frame callbacks to the Lua globals");
}

}  // namespace dh::lua
