// rapidjson.decode of arbitrary text. Whatever decodes must encode, and encoding must reach a
// fixed point: encode(decode(encode(v))) == encode(v).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>

#include "lua/modules/LuaRapidJson.h"

namespace {

// Sorted keys matter because Lua's table order is unspecified, and without them equal tables could
// encode to different texts. The comparison starts from the first encoding, not the input, whose
// spacing and number spelling need not survive.
constexpr const char* kCheck = R"lua(
local json = require("rapidjson")
local options = { sort_keys = true }
return function(text)
  local v = json.decode(text)
  if v == nil then return end
  local once = json.encode(v, options)
  local again = json.decode(once)
  assert(again ~= nil, once)  -- false is a value like any other
  local twice = json.encode(again, options)
  assert(once == twice, once)
end
)lua";

// One state serves all inputs. The chunk's return value, the checker function, is stored as the
// global "Check" for the entry point to fetch.
lua_State* State() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        luaL_requiref(s, "rapidjson", luaopen_rapidjson, 0);
        lua_pop(s, 1);
        if (luaL_dostring(s, kCheck) != LUA_OK) abort();
        lua_setglobal(s, "Check");
        return s;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = State();
    lua_getglobal(L, "Check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    // Text that decodes to nil returns normally; a Lua error, including one raised by decode,
    // aborts.
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        fprintf(stderr, "%s\n", lua_tostring(L, -1));
        abort();
    }
    lua_gc(L, LUA_GCSTEP, 64);
    return 0;
}
