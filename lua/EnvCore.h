#pragma once
// State shared by one Lua environment and every reference into it. The environment clears
// `L` when it closes the interpreter, so references that outlive it turn inert instead of
// dangling. The core also sits in the interpreter's extra space, where C functions find it.
#include <functional>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/LuaError.h"

namespace dh::lua {

// Finds the bytes of a module; may rewrite `filepath` into the path reported as chunk name.
using CustomLoader = std::function<std::optional<std::string>(std::string& filepath)>;

struct EnvCore : std::enable_shared_from_this<EnvCore> {
    lua_State* L = nullptr;
    // Registry references dropped since the last housekeeping pass.
    std::vector<int> releaseQueue;
    // Calls and coroutine resumes currently running inside the interpreter.
    int callDepth = 0;
    std::string lastTraceback;
    std::vector<CustomLoader> loaders;

    static EnvCore* Of(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }
};

// Calls the function below `nargs` arguments on top of the stack with a message handler that
// records the traceback. On success leaves `nresults` values; on failure leaves nothing.
std::optional<LuaError> ProtectedCall(lua_State* L, int nargs, int nresults);

// The message handler of every protected call: records the traceback, keeps the message.
int MessageHandler(lua_State* L);
// lua_pcall of what lies above `base`, where the message handler was pushed beforehand:
// [handler][function][nargs arguments]. Leaves `nresults` values above base - 1 on success,
// nothing on failure.
std::optional<LuaError> CallWithHandler(lua_State* L, int base, int nargs, int nresults);

// tostring() of any value, without metamethod errors escaping.
std::string ToDisplayString(lua_State* L, int index);

// The stack traceback of `thread` from `level` on ("stack traceback:\n\t..."), built on L.
std::string Traceback(lua_State* L, lua_State* thread, int level);

}  // namespace dh::lua
