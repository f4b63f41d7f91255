// The engine as scripts see it: Application, Time, GameObject, and the waits and coroutines
// of the routine runner.
#include "lua/bind/engine/EngineBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindEngine(lua_State* L) {
    BindApplication(L);
    BindTime(L);
    BindGameObject(L);
    BindWait(L);
    BindCoroutine(L);
    BindInput(L);
    BindMaterial(L);
    BindGraphic(L);
}

}  // namespace dh::lua
