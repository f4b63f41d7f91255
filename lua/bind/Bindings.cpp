/*
 * Gives an environment its two built-in modules and then runs each subsystem's bind function on
 * its interpreter; OpenBindings alone adds the bindings without the modules.
 */
#include "lua/bind/Bindings.h"

#include "lua/LuaEnv.h"
#include "lua/modules/LuaPb.h"
#include "lua/modules/LuaRapidJson.h"

namespace dh::lua {

void SetUpScriptEnvironment(LuaEnv& env) {
    env.AddBuildin("pb", luaopen_pb);
    env.AddBuildin("rapidjson", luaopen_rapidjson);
    OpenBindings(env.L());
}

void OpenBindings(lua_State* L) {
    BindEngine(L);
    BindCore(L);
    BindBoot(L);
    BindContent(L);
    BindGameCenter(L);
    BindSdk(L);
    BindSession(L);
    BindUi(L);
    BindEffects(L);
}

}  // namespace dh::lua
