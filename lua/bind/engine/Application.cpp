// Application: the running application.
#include "core/GameUtility.h"
#include "engine/core/Engine.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

// Lets scripts quit the application with an exit code, 0 when it is missing or nil, and read the
// platform as a static property that has no setter.
int Quit(lua_State* L) {
    engine::Engine::Current().Quit(static_cast<int>(luaL_optinteger(L, 1, 0)));
    return 0;
}
int Platform(lua_State* L) {
    Push(L, GameUtility::GetPlatform());
    return 1;
}

}  // namespace

void BindApplication(lua_State* L) {
    ClassBuilder(L, "Application", "The running application")
        .Function("Quit", Quit, "fun(code?: integer)")
        .StaticProperty("platform", Platform, nullptr, "string");
}

}  // namespace dh::lua
