#pragma once
// What a failed Lua call leaves behind: the error message and the stack traceback taken where
// the error was raised.
#include <string>

namespace dh::lua {

struct LuaError {
    std::string message;
    std::string traceback;
};

}  // namespace dh::lua
