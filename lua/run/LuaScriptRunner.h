#pragma once
// Runs a Lua file in a fresh engine and Lua environment with every binding and both native
// modules, no content needed: the main chunk runs as a Lua coroutine on the routine runner
// (it may yield nothing, seconds or a Wait), frames step until the script quits the
// application, the chunk returns, or the frame limit is reached.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace dh::lua {

struct ScriptRunOptions {
    std::string file;
    std::vector<std::string> args;  // `...` of the chunk and arg[1..]
    bool fast = false;              // step as fast as possible instead of real time
    int64_t maxFrames = -1;         // -1: no limit
    int targetFrameRate = 60;
};

// Exit code of the run: the code given to Application.Quit; 0 when the chunk returns; 1 on an
// error (message and traceback written to `err`); 2 when the frame limit is reached first.
int RunLuaScript(const ScriptRunOptions& options, std::ostream& err);

}  // namespace dh::lua
