// bench-deps: dh_lua dh_session dh_session_testsupport
// Round trips per second of small card-mode frames (16-byte payload) against a Beast echo peer
// on loopback (a thread of its own), one frame in flight at a time:
//  - through NetWork: SendMessage, then the session's network service waits until
//    ReceiveMsgHandle has the echo (frame build, frame read, receive log line included);
//  - through a script: a Lua function calls net:SendMessage, and the Lua ReceiveMsgHandle
//    counts the echo (the bindings' argument checks, the payload as a Lua string);
//  - beside a raw synchronous Beast client doing the same exchange (write the frame, read the
//    echo), the baseline.
// Run with --benchmark_repetitions=5 for medians; the figures to read are NetWork / raw and
// Lua / raw.
#include <benchmark/benchmark.h>

// clang-format off
#include <utility>  // before asio: its awaitable header needs it (Boost 1.74, g++ 12)
// clang-format on
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <string>

#include "engine/core/Log.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "session/NetFrame.h"
#include "session/NetWork.h"
#include "session/WebSocketService.h"
#include "session/testsupport/BeastPeer.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using dh::test::BeastPeer;

const std::string kPayload(16, 'p');

BeastPeer::Options EchoPeer() {
    BeastPeer::Options options;
    options.mode = BeastPeer::Mode::Echo;
    return options;
}

void BM_NetWorkRoundTrip(benchmark::State& state) {
    dh::engine::Log::SetConsoleEnabled(false);
    BeastPeer peer(EchoPeer());
    dh::NetWork net;
    int64_t received = 0;
    bool open = false;
    net.OnConnect = [&] { open = true; };
    net.ReceiveMsgHandle = [&](uint16_t, const std::string&) { ++received; };
    net.Connecting(peer.Url());
    dh::WebSocketService& service = dh::WebSocketService::Instance();
    for (int i = 0; i < 1000 && !open; ++i) service.Wait(10);
    if (!open) {
        state.SkipWithError("NetWork did not connect to the echo peer");
        return;
    }
    for (auto _ : state) {
        const int64_t before = received;
        net.SendMessage(1001, kPayload);
        while (received == before) service.Wait(100);
    }
    state.SetItemsProcessed(state.iterations());
    net.ClearEvent();
    service.Poll();
}
BENCHMARK(BM_NetWorkRoundTrip)->UseRealTime();

constexpr const char* kLuaSession = R"(
    received = 0
    net = NetWork.New()
    net.OnConnect = function() open = true end
    net.ReceiveMsgHandle = function(id, payload) received = received + 1 end
    function Send(payload) net:SendMessage(1001, payload) end
)";

lua_Integer LuaGlobalInteger(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const lua_Integer value = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return value;
}

void BM_LuaNetWorkRoundTrip(benchmark::State& state) {
    dh::engine::Log::SetConsoleEnabled(false);
    BeastPeer peer(EchoPeer());
    dh::lua::LuaEnv env;
    dh::lua::SetUpScriptEnvironment(env);
    lua_State* L = env.L();
    if (luaL_dostring(L, kLuaSession) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const std::string connect = "net:Connecting('" + peer.Url() + "')";
    if (luaL_dostring(L, connect.c_str()) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    dh::WebSocketService& service = dh::WebSocketService::Instance();
    bool open = false;
    for (int i = 0; i < 1000 && !open; ++i) {
        service.Wait(10);
        lua_getglobal(L, "open");
        open = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    if (!open) {
        state.SkipWithError("the script's NetWork did not connect to the echo peer");
        return;
    }
    lua_getglobal(L, "Send");
    const int send = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        const lua_Integer before = LuaGlobalInteger(L, "received");
        lua_rawgeti(L, LUA_REGISTRYINDEX, send);
        lua_pushlstring(L, kPayload.data(), kPayload.size());
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        while (LuaGlobalInteger(L, "received") == before) service.Wait(100);
    }
    state.SetItemsProcessed(state.iterations());
    luaL_unref(L, LUA_REGISTRYINDEX, send);
    luaL_dostring(L, "net:ClearEvent()");
    service.Poll();
}
BENCHMARK(BM_LuaNetWorkRoundTrip)->UseRealTime();

void BM_RawBeastRoundTrip(benchmark::State& state) {
    BeastPeer peer(EchoPeer());
    const std::string url = peer.Url();  // ws://127.0.0.1:<port>/cardmode
    const std::string hostPort = url.substr(5, url.find('/', 5) - 5);
    const std::string port = hostPort.substr(hostPort.find(':') + 1);
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    beast::websocket::stream<asio::ip::tcp::socket> ws(io);
    asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", port));
    ws.handshake(hostPort, "/cardmode");
    ws.binary(true);
    beast::flat_buffer buffer;
    for (auto _ : state) {
        ws.write(asio::buffer(dh::NetFrame::Build(1001, kPayload)));
        ws.read(buffer);
        benchmark::DoNotOptimize(buffer.data());
        buffer.consume(buffer.size());
    }
    state.SetItemsProcessed(state.iterations());
    ws.close(beast::websocket::close_code::normal);
}
BENCHMARK(BM_RawBeastRoundTrip)->UseRealTime();

}  // namespace
