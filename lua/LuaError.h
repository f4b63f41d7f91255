#pragma once
// What a failed Lua call leaves behind: the error message and the stack traceback taken where
// the error was raised, and the one way such an error is written down.
#include <string>
#include <string_view>

namespace dh::lua {

struct LuaError {
    std::string message;
    std::string traceback;
};

// `prefix`, the message, `separator`, the traceback: "luaUpdate err : <message>\n<traceback>".
std::string FormatLuaError(std::string_view prefix, const LuaError& error,
                           std::string_view separator = "\n");
// Logs the formatted error as an error entry.
void LogLuaError(std::string_view prefix, const LuaError& error, std::string_view separator = "\n");

}  // namespace dh::lua
