#pragma once
// A registry reference to a Lua value. Copies share one slot; when the last copy goes, the
// reference is queued for release at the environment's next housekeeping pass (never released
// from a destructor, which may run inside a Lua call or after the interpreter closed).
#include <memory>

#include "lua/EnvCore.h"

namespace dh::lua {

class LuaRef {
  public:
    LuaRef() = default;
    // Pops the value on top of the stack into the registry.
    static LuaRef Pop(const std::shared_ptr<EnvCore>& core, lua_State* L);

    bool IsNull() const { return !slot_; }
    explicit operator bool() const { return slot_ != nullptr; }
    // True while the environment the value lives in is open.
    bool Alive() const { return slot_ && slot_->core->L; }
    lua_State* MainState() const { return slot_ ? slot_->core->L : nullptr; }
    EnvCore* Core() const { return slot_ ? slot_->core.get() : nullptr; }
    // Pushes the value; the environment must be alive.
    void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref); }

  private:
    struct Slot {
        Slot(std::shared_ptr<EnvCore> c, int r) : core(std::move(c)), ref(r) {}
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        std::shared_ptr<EnvCore> core;
        int ref;
        ~Slot() {
            if (core->L) core->releaseQueue.push_back(ref);
        }
    };
    std::shared_ptr<Slot> slot_;
};

}  // namespace dh::lua
