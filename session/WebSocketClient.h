#pragma once
// One client WebSocket connection (ws:// or wss://) on the session's network service. The
// network work runs on the service's I/O context, which the frame loop polls: every event
// handler runs on the main thread, inside that poll. Binary and text messages are delivered
// whole. A connection whose handlers are detached never calls back again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dh {

class WebSocketClient {
  public:
    struct Handlers {
        std::function<void()> onOpen;
        std::function<void(std::string_view data, bool binary)> onMessage;
        // A close handshake: the close code and reason, and whether the peer started it.
        std::function<void(uint16_t code, const std::string& reason, bool byPeer)> onClose;
        std::function<void(const std::string& message)> onError;
    };

    // A connection to `url` (not started). A URL that is not ws:// or wss:// fails on Connect.
    static std::shared_ptr<WebSocketClient> Create(std::string url);
    virtual ~WebSocketClient() = default;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    void DetachHandlers() { handlers_ = {}; }

    // Starts connecting: resolve, TCP, TLS for wss://, then the upgrade. A connection that has
    // not opened within the session's connect time-out (engine clock) fails with an error.
    virtual void Connect() = 0;
    // Queues one binary message (dropped with a warning when the connection is not open).
    virtual void Send(std::string bytes) = 0;
    // Starts the close handshake (or abandons a connection still being made).
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // The service's side: stop without any further event; fail a connection past `deadline`.
    virtual void Abandon() = 0;
    virtual void CheckDeadline(double now) = 0;

    // "NormalClosure", "MessageTooBig", ...: the name of a close code, else its number.
    static std::string CloseStatusName(uint16_t code);

  protected:
    void EmitOpen();
    void EmitMessage(std::string_view data, bool binary);
    void EmitClose(uint16_t code, const std::string& reason, bool byPeer);
    void EmitError(const std::string& message);

  private:
    Handlers handlers_;
};

}  // namespace dh
