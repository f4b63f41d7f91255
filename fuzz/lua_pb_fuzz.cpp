// pb.decode of arbitrary bytes: the first byte picks one of the card-mode messages. A decoded
// table must encode again, and those bytes must decode to an equal table.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>

#include "lua/modules/LuaPb.h"

namespace {

// A file that can't be opened yields an empty string here, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Run once with the two schema texts as arguments, this chunk returns the per-input checker. The
// pick wraps over the 35 names: 40 gives 40 % 35 + 1 = 6, "quorvo.req_disconnect". A nil from
// decode counts as a refusal and ends the check quietly, while a raised error or failed assert
// reaches the caller's pcall.
constexpr const char* kSetup = R"lua(
local pb = require("pb")
local common, quorvo = ...
assert(pb.loadproto(common, "common.proto"))
assert(pb.loadproto(quorvo, "quorvo.proto"))
local names = {
  "common.ping", "common.pong", "common.Item", "quorvo.req_login", "quorvo.rsp_login",
  "quorvo.req_disconnect", "quorvo.rsp_disconnect", "quorvo.qvpokerinfo", "quorvo.req_startgame",
  "quorvo.rsp_startgame", "quorvo.ntf_dealpokers", "quorvo.req_playerdealpokers",
  "quorvo.getscoreinfo", "quorvo.rsp_playerdealpokers", "quorvo.getmoneyinfo",
  "quorvo.battlesuccessinfo", "quorvo.battlefailedinfo", "quorvo.ntf_quorvoresult",
  "quorvo.req_withdrawalcash", "quorvo.rsp_withdrawalcash", "quorvo.req_playerabandonpokers",
  "quorvo.rsp_playerabandonpokers", "quorvo.outpokerinfos", "quorvo.roundmoneyinfo",
  "quorvo.quorvoroundinfo", "quorvo.qvTownLevelInfo", "quorvo.rsp_user_data",
  "quorvo.passTownInfos", "quorvo.syncOperateStrength", "quorvo.syncItemInfo",
  "quorvo.syncOperateitems", "quorvo.syncPlayerActionInfo", "quorvo.syncSpaceActions",
  "quorvo.rankroleinfo", "quorvo.ranktypeinfo",
}
local function same(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then
    return a == b or (a ~= a and b ~= b)  -- NaN floats compare unequal to themselves
  end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
return function(pick, bytes)
  local name = names[pick % #names + 1]
  local t = pb.decode(name, bytes)
  if t == nil then return end
  local again = assert(pb.decode(name, pb.encode(name, t)))
  assert(same(t, again), name)
end
)lua";

// Builds the Lua state on the first call and hands out the same one afterwards, so the schemas are
// loaded once and whatever one input leaves in the state is visible to the next.
lua_State* State() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        // With 0 as the last argument the module goes into package.loaded without becoming a
        // global, which is enough for the script's require. The call also leaves the module on the
        // stack, hence the pop.
        luaL_requiref(s, "pb", luaopen_pb, 0);
        lua_pop(s, 1);
        const std::string dir = DH_PROTO_DIR;
        if (luaL_loadstring(s, kSetup) != LUA_OK) abort();
        // Lua copies the text, so the temporary string may die after this statement.
        lua_pushstring(s, ReadFile(dir + "/common.proto").c_str());
        lua_pushstring(s, ReadFile(dir + "/quorvo.proto").c_str());
        if (lua_pcall(s, 2, 1, 0) != LUA_OK) abort();
        lua_setglobal(s, "Check");
        return s;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    lua_State* L = State();
    lua_getglobal(L, "Check");
    lua_pushinteger(L, data[0]);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    // No results are requested, so a successful call leaves the stack as it found it, run after
    // run.
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
        fprintf(stderr, "%s\n", lua_tostring(L, -1));
        abort();
    }
    // The state outlives each input, so a collector step here keeps the garbage of many runs from
    // piling up.
    lua_gc(L, LUA_GCSTEP, 64);
    return 0;
}
