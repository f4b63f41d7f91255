#pragma once
// The session's network service, one per engine: the I/O context every WebSocketClient runs
// on. No thread of its own: made in an engine it is polled in a before-update frame hook, so
// the clients' handlers run on the main thread as part of the frame; code without an engine
// (tools, benchmarks) calls Poll() or Wait() itself. Connect time-outs follow the engine clock.
#include <memory>

namespace dh::engine {
class Engine;
class Services;
}  // namespace dh::engine

namespace dh {

struct WebSocketIo;

class WebSocketService {
  public:
    static WebSocketService& Instance();
    ~WebSocketService();
    WebSocketService(const WebSocketService&) = delete;
    WebSocketService& operator=(const WebSocketService&) = delete;

    // Runs the network completions that are ready (their handlers included) without blocking,
    // then fails the connections past their connect time-out.
    void Poll();
    // Waits up to `milliseconds` for one network completion, then polls.
    void Wait(int milliseconds);
    // Seconds on the clock of the time-outs: the engine's real time, else a steady clock.
    double Now() const;

    const std::shared_ptr<WebSocketIo>& Io() const { return io_; }

  private:
    friend class engine::Services;
    WebSocketService();

    std::shared_ptr<WebSocketIo> io_;
    engine::Engine* engine_ = nullptr;
    int frameHook_ = 0;
};

}  // namespace dh
