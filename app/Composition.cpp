#include "app/Composition.h"

#include "boot/LuaManagerPVP.h"
#include "lua/bind/Bindings.h"
#include "ui/UIComponents.h"

namespace dh::app {

void WireSubsystems() {
    // The Lua host fills each environment it creates with the native modules and the bindings.
    LuaManagerPVP::SetEnvironmentSetUp(&lua::SetUpScriptEnvironment);
    // Panel templates carry the UI framework's components.
    RegisterUIComponents();
}

}  // namespace dh::app
