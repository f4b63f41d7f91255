/*
 * Opens and closes the interpreter, finds modules through the loaders and runs Lua code under
 * protection. The constructor links the state to the shared EnvCore, which the C functions here
 * read back from the state. DoString passes a loaded chunk through ProtectedCall to
 * CallWithHandler; on an error MessageHandler leaves the traceback in the core, and
 * CallWithHandler moves it into the returned LuaError. Closing the state nulls the core's L, which
 * is how LuaRef copies learn that their value is gone.
 */
#include "lua/LuaEnv.h"

#include "lua/CallGuard.h"

namespace dh::lua {
namespace {

// Finds `name` through the environment's loaders. Pushes the loaded chunk and its path
// (returns 2), a "not found" message (returns 1), or a load error message (returns -1).
int SearchLoaders(lua_State* L, EnvCore& core, const char* name) {
    // The first loader to return bytes wins. Each one gets a fresh copy of the name, so a path
    // rewritten by a loader that found nothing does not reach the next.
    for (const CustomLoader& loader : core.loaders) {
        std::string path = name;
        std::optional<std::string> bytes = loader(path);
        if (!bytes) continue;
        // The leading @ tells Lua that the chunk name is a file name, so messages show the path as
        // it is.
        const std::string chunkName = "@" + path;
        if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != LUA_OK) {
            lua_pushfstring(L, "error loading module '%s' from CustomLoaders:\n\t%s", name,
                            lua_tostring(L, -1));
            return -1;
        }
        lua_pushlstring(L, path.data(), path.size());
        return 2;
    }
    lua_pushfstring(L, "\n\tno such file '%s' in CustomLoaders!", name);
    return 1;
}

int CustomSearcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    int pushed = SearchLoaders(L, *EnvCore::Of(L), name);
    // Raised here, after SearchLoaders has returned, because the longjmp would skip the
    // destructors of its strings.
    if (pushed < 0) return lua_error(L);
    return pushed;
}

}  // namespace

int MessageHandler(lua_State* L) {
    EnvCore* core = EnvCore::Of(L);
    if (!lua_isstring(L, 1)) {
        // A non-string error object is replaced by its __tostring result, or by a text naming its
        // type when that gives no string.
        if (!luaL_callmeta(L, 1, "__tostring") || !lua_isstring(L, -1))
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        lua_replace(L, 1);
    }
    lua_settop(L, 1);
    // Level 1 leaves out this handler. The traceback has to be taken here, since the failed frames
    // are gone once lua_pcall returns.
    core->lastTraceback = Traceback(L, L, 1);
    return 1;
}

std::optional<LuaError> ProtectedCall(lua_State* L, int nargs, int nresults) {
    // The function's own index: with a height of 5 and two arguments it is 3, where the handler
    // goes in, moving the function to 4.
    const int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, MessageHandler);
    lua_insert(L, base);
    return CallWithHandler(L, base, nargs, nresults);
}

std::optional<LuaError> CallWithHandler(lua_State* L, int base, int nargs, int nresults) {
    EnvCore* core = EnvCore::Of(L);
    ++core->callDepth;
    const int status = lua_pcall(L, nargs, nresults, base);
    --core->callDepth;
    if (status == LUA_OK) {
        if (nresults == 0)
            lua_settop(L, base - 1);
        else
            lua_remove(L, base);
        // Removing the handler shifts the results down, so they start where the function was.
        return std::nullopt;
    }
    // Out of memory skips the message handler: no traceback then.
    LuaError error{ToDisplayString(L, -1),
                   status == LUA_ERRMEM ? std::string() : std::move(core->lastTraceback)};
    lua_settop(L, base - 1);
    return error;
}

std::string ToDisplayString(lua_State* L, int index) {
    size_t size = 0;
    // Other types are only named, as in "(table value)", so no metamethod runs.
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        const char* s = lua_tolstring(L, index, &size);
        return {s, size};
    }
    return std::string("(") + luaL_typename(L, index) + " value)";
}

std::string Traceback(lua_State* L, lua_State* thread, int level) {
    luaL_traceback(L, thread, nullptr, level);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

LuaRef LuaRef::Pop(const std::shared_ptr<EnvCore>& core, lua_State* L) {
    LuaRef r;
    // luaL_ref pops the value in every case; nil gets no registry slot and yields a null LuaRef.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (ref == LUA_REFNIL || ref == LUA_NOREF) return r;
    r.slot_ = std::make_shared<Slot>(core, ref);
    return r;
}

LuaEnv::LuaEnv() : core_(std::make_shared<EnvCore>()) {
    lua_State* L = luaL_newstate();
    // Set before any library opens. New Lua threads copy the main thread's extra space, so
    // EnvCore::Of works inside coroutines too.
    core_->L = L;
    *static_cast<EnvCore**>(lua_getextraspace(L)) = core_.get();
    luaL_openlibs(L);
    // package.searchers: keep preload first, then our loaders, then the file searchers.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    // Runs from the top down so that no searcher is overwritten before it has moved: with four, 4
    // goes to 5, 3 to 4 and 2 to 3, freeing slot 2.
    for (lua_Integer i = count; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, Guarded<CustomSearcher>);  // the loaders are C++ code
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

LuaEnv::~LuaEnv() {
    if (core_->L) {
        // Finalizers run during the close with L still set, so references they drop are merely
        // queued.
        lua_close(core_->L);
        core_->L = nullptr;
    }
}

void LuaEnv::AddLoader(CustomLoader loader) {
    core_->loaders.push_back(std::move(loader));
}

void LuaEnv::AddBuildin(const std::string& name, lua_CFunction opener) {
    lua_State* L = core_->L;
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    PushGuarded(L, opener);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
}

std::optional<LuaError> LuaEnv::DoString(std::string_view chunk, std::string_view chunkName) {
    lua_State* L = core_->L;
    if (!L) return LuaError{"the Lua environment has been disposed", ""};
    const std::string name(chunkName);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name.c_str()) != LUA_OK) {
        LuaError error{ToDisplayString(L, -1), ""};
        lua_pop(L, 1);
        error.traceback = Traceback(L, L, 0);
        return error;
    }
    return ProtectedCall(L, 0, 0);
}

LuaRef LuaEnv::GetGlobalFunction(const char* name) {
    lua_State* L = core_->L;
    if (!L) return {};
    if (lua_getglobal(L, name) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return {};
    }
    return LuaRef::Pop(core_, L);
}

void LuaEnv::Tick() {
    lua_State* L = core_->L;
    if (!L) return;
    // Unreferencing comes before the collector step, which can then reclaim these values.
    for (int ref : core_->releaseQueue) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    core_->releaseQueue.clear();
    lua_gc(L, LUA_GCSTEP, gcStepKb_);
}

bool LuaEnv::Dispose(std::string& error) {
    if (!core_->L) return true;
    if (core_->callDepth > 0) {
        error = "the Lua environment cannot be disposed while a Lua call is running in it";
        return false;
    }
    lua_close(core_->L);
    core_->L = nullptr;
    // The queued references went with the registry.
    core_->releaseQueue.clear();
    return true;
}

}  // namespace dh::lua
