/*
 * Holds typed handlers to the script side's per-frame functions and calls them from the engine's
 * callbacks with the engine's time values. Restart binds them to an environment and OnDispose
 * drops them; in between, an error that a handler returns is logged here and goes no further.
 */
#include "boot/LuaUpdater.h"

#include "engine/core/Engine.h"
#include "lua/LuaEnv.h"

namespace dh {
namespace {

void LogFailure(const char* prefix, const std::optional<lua::LuaError>& error) {
    if (error) lua::LogLuaError(prefix, *error);
}

}  // namespace

// A null environment leaves the current handlers bound as they are; OnDispose is what clears them.
void LuaUpdater::Restart(lua::LuaEnv* luaEnv) {
    if (!luaEnv) return;
    luaUpdate = luaEnv->GetHandler<float, float>("Update");
    luaLateUpdate = luaEnv->GetHandler<>("LateUpdate");
    luaFixedUpdate = luaEnv->GetHandler<float>("FixedUpdate");
}

void LuaUpdater::OnInit(lua::LuaEnv* luaEnv) {
    Restart(luaEnv);
}

void LuaUpdater::OnDispose() {
    luaUpdate = {};
    luaLateUpdate = {};
    luaFixedUpdate = {};
}

void LuaUpdater::Update() {
    if (!luaUpdate) return;
    const auto& t = engine::Engine::Current().GetTime();
    LogFailure("luaUpdate err : ", luaUpdate(t.deltaTime, t.unscaledDeltaTime));
}

void LuaUpdater::LateUpdate() {
    if (luaLateUpdate) LogFailure("luaLateUpdate err : ", luaLateUpdate());
}

void LuaUpdater::FixedUpdate() {
    if (!luaFixedUpdate) return;
    LogFailure("luaFixedUpdate err : ",
               luaFixedUpdate(engine::Engine::Current().GetTime().fixedDeltaTime));
}

void LuaUpdater::OnDestroy() {
    OnDispose();
}

}  // namespace dh
