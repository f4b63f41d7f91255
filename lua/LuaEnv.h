#pragma once
// One Lua 5.4 interpreter with the standard libraries, custom module loaders in front of the
// file searchers, built-in native modules, protected chunk execution and the per-frame
// housekeeping (release of dropped references, an incremental GC step).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua/EnvCore.h"
#include "lua/LuaHandler.h"
#include "lua/LuaRef.h"

namespace dh::lua {

class LuaEnv {
  public:
    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // Null once disposed.
    lua_State* L() const { return core_->L; }
    bool IsDisposed() const { return core_->L == nullptr; }
    // True while a call or coroutine resume runs inside the interpreter.
    bool Busy() const { return core_->callDepth > 0; }
    const std::shared_ptr<EnvCore>& Core() const { return core_; }

    // Loaders are asked in the order added, after package.preload and before the file
    // searchers. The chunk is named after the (rewritten) path.
    void AddLoader(CustomLoader loader);
    // `require(name)` opens the module with `opener`.
    void AddBuildin(const std::string& name, lua_CFunction opener);

    // Loads and runs `chunk`; `chunkName` is what error messages show ([string "chunk"]:1:).
    std::optional<LuaError> DoString(std::string_view chunk, std::string_view chunkName = "chunk");

    // The global `name` as a handler; null when it is not a function.
    template <class... A>
    LuaHandler<A...> GetHandler(const char* name) {
        return LuaHandler<A...>(GetGlobalFunction(name));
    }
    LuaRef GetGlobalFunction(const char* name);

    // Releases dropped references and runs one incremental GC step.
    void Tick();
    // Kilobytes of allocation one GC step of Tick() stands for.
    void SetGcStepBudget(int kilobytes) { gcStepKb_ = kilobytes; }

    // Closes the interpreter. Refused (false, `error` set) while a call runs inside it, since
    // closing would pull the stack from under that call.
    bool Dispose(std::string& error);

  private:
    std::shared_ptr<EnvCore> core_;
    int gcStepKb_ = 16;
};

}  // namespace dh::lua
