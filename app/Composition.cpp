#include "app/Composition.h"

#include "boot/LuaManagerPVP.h"
#include "gamecenter/ShopPlayerInfo.h"
#include "lua/bind/Bindings.h"

namespace dh::app {

void WireSubsystems() {
    // The Lua host fills each environment it creates with the native modules and the bindings.
    LuaManagerPVP::SetEnvironmentSetUp(&lua::SetUpScriptEnvironment);
    // The shop tables show prices in the player's language and pick the platform's entries.
    ShopPlayerInfo::Wire();
}

}  // namespace dh::app
