#pragma once
// Forwards the engine's frame, late-frame and physics-step callbacks to the Lua globals
// "Update", "LateUpdate" and "FixedUpdate". Each handler is guarded on its own, so a failing
// one does not keep the others from running.
#include "engine/core/Component.h"
#include "lua/LuaHandler.h"

namespace dh::lua {
class LuaEnv;
}

namespace dh {

class LuaUpdater : public engine::Component {
  public:
    // Reads the three globals of `luaEnv` (a missing one gives a null handler); nothing when
    // `luaEnv` is null. OnInit is the same.
    void Restart(lua::LuaEnv* luaEnv);
    void OnInit(lua::LuaEnv* luaEnv);
    void OnDispose();

    lua::LuaHandler<float, float> luaUpdate;
    lua::LuaHandler<> luaLateUpdate;
    lua::LuaHandler<float> luaFixedUpdate;

  protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;
};

}  // namespace dh
