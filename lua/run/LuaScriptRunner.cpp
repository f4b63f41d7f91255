/*
 * Builds an engine and a Lua environment, loads the script file as a chunk, starts it as a
 * coroutine and hands control to the engine's frame loop. The module path and the `arg` table are
 * set before the chunk starts, because it can use both at once. `failed` and the engine's quit
 * state carry the outcome: the error callback sets both, and a hook after each frame's late update
 * turns the end of the main coroutine into a quit. A file that does not load returns 1 before the
 * loop is entered.
 */
#include "lua/run/LuaScriptRunner.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "lua/LuaCoroutine.h"
#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// Modules next to the script are found by require: <dir>/?.lua and <dir>/?/init.lua.
void AddScriptFolderToPath(lua_State* L, const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    lua_getglobal(L, "package");
    const std::string path = (dir / "?.lua").string() + ";" + (dir / "?/init.lua").string() + ";";
    lua_getfield(L, -1, "path");
    Push(L, path);
    // lua_concat joins in stack order, so the new text has to lie below the old path for the
    // script's folder to be searched first.
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
}

void SetArgTable(lua_State* L, const ScriptRunOptions& options) {
    lua_createtable(L, static_cast<int>(options.args.size()), 1);
    Push(L, options.file);
    lua_rawseti(L, -2, 0);
    // Index 0 already holds the script file, so args[i] goes to i + 1: two arguments fill arg[1]
    // and arg[2].
    for (size_t i = 0; i < options.args.size(); ++i) {
        Push(L, options.args[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setglobal(L, "arg");
}

}  // namespace

int RunLuaScript(const ScriptRunOptions& options, std::ostream& err) {
    engine::Engine engine;
    engine.SetTargetFrameRate(options.targetFrameRate);
    engine.LoadSceneNow("Main");
    LuaEnv env;
    SetUpScriptEnvironment(env);
    lua_State* L = env.L();
    AddScriptFolderToPath(L, options.file);
    SetArgTable(L, options);

    if (luaL_loadfilex(L, options.file.c_str(), nullptr) != LUA_OK) {
        err << lua_tostring(L, -1) << "\n";
        return 1;
    }
    // The loaded chunk stays on the stack below its arguments; the count given to
    // StartLuaCoroutine has to match what is pushed here.
    for (const std::string& a : options.args) Push(L, a);
    bool failed = false;
    engine::RoutineHandle main = StartLuaCoroutine(L, static_cast<int>(options.args.size()),
                                                   nullptr, [&](const LuaError& e) {
                                                       err << FormatLuaError("", e) << "\n";
                                                       failed = true;
                                                       engine.Quit(1);
                                                   });
    // The chunk returning quits with 0, unless the script quit first.
    auto endWhenDone = [&] {
        env.Tick();
        // The QuitRequested check keeps the code of an earlier quit, such as the 1 from the error
        // callback, from being replaced by 0.
        if (!main.IsRunning() && !engine.QuitRequested()) engine.Quit(0);
    };
    engine.AddFrameHook(engine::FrameHook::AfterLateUpdate, endWhenDone);
    // A chunk that ended without yielding is already finished here, so the quit is requested
    // before the loop begins instead of after a first frame.
    if (!main.IsRunning() && !engine.QuitRequested()) engine.Quit(failed ? 1 : 0);

    engine::RunOptions run;
    run.fast = options.fast;
    run.maxFrames = options.maxFrames;
    const int code = engine.Run(run);
    // Run came back although nobody asked to quit, which is taken as the frame limit being
    // reached.
    if (!engine.QuitRequested()) {
        err << "deckhand lua: frame limit of " << options.maxFrames << " frames reached\n";
        return 2;
    }
    return failed ? 1 : code;
}

}  // namespace dh::lua
