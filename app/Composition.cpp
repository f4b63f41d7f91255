#include "app/Composition.h"

#include "boot/LuaManagerPVP.h"
#include "gamecenter/ShopPlayerInfo.h"
#include "lua/bind/Bindings.h"
#include "ui/UIComponents.h"

namespace dh::app {

void WireSubsystems() {
    // The Lua host fills each environment it creates with the native modules and the bindings.
    LuaManagerPVP::SetEnvironmentSetUp(&lua::SetUpScriptEnvironment);
    // Panel templates carry the UI framework's components.
    RegisterUIComponents();
    // The shop tables show prices in the player's language and pick the platform's entries.
    ShopPlayerInfo::Wire();
}

}  // namespace dh::app
