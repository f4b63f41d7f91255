#pragma once
// A Lua function standing in for a typed handler: LuaHandler<std::string, std::string>,
// LuaHandler<float, float>, LuaHandler<float> and LuaHandler<>. Calls are protected; a failure
// comes back as a LuaError (message and traceback), never as an exception.
#include <optional>
#include <string>
#include <string_view>

#include "lua/LuaRef.h"
#include "lua/LuaStack.h"

namespace dh::lua {

template <class... A>
class LuaHandler {
  public:
    LuaHandler() = default;
    explicit LuaHandler(LuaRef function) : function_(std::move(function)) {}

    explicit operator bool() const { return static_cast<bool>(function_); }
    bool IsNull() const { return function_.IsNull(); }

    std::optional<LuaError> operator()(const A&... args) const {
        lua_State* L = function_.MainState();
        if (!L) return LuaError{"the Lua environment of this handler has been disposed", ""};
        const int base = lua_gettop(L) + 1;
        lua_pushcfunction(L, MessageHandler);
        function_.Push(L);
        (Push(L, args), ...);
        return CallWithHandler(L, base, sizeof...(A), 0);
    }

  private:
    LuaRef function_;
};

}  // namespace dh::lua
