/*
 * Builds the text of a Lua error and logs it; the separator is added even when the traceback is
 * empty, as it is after running out of memory.
 */
#include "lua/LuaError.h"

#include "engine/core/Log.h"

namespace dh::lua {

std::string FormatLuaError(std::string_view prefix, const LuaError& error,
                           std::string_view separator) {
    std::string text(prefix);
    text += error.message;
    text += separator;
    text += error.traceback;
    return text;
}

void LogLuaError(std::string_view prefix, const LuaError& error, std::string_view separator) {
    engine::Log::Error(FormatLuaError(prefix, error, separator));
}

}  // namespace dh::lua
