// bench-deps: dh_session dh_session_testsupport
// Round trips per second of small card-mode frames (16-byte payload) against a Beast echo peer
// on loopback (a thread of its own), one frame in flight at a time:
//  - through NetWork: SendMessage, then the session's network service waits until
//    ReceiveMsgHandle has the echo (frame build, frame read, receive log line included);
//  - beside a raw synchronous Beast client doing the same exchange (write the frame, read the
//    echo), the baseline.
// Run with --benchmark_repetitions=5 for medians; the figure to read is NetWork / raw.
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
