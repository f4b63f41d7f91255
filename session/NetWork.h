#pragma once
// The client end of the real-time card-mode session: one WebSocket connection carrying binary
// frames (NetFrame) that each hold one encoded message under a 16-bit message id. The scripts
// own the session: they create the object, choose the address, set the callbacks and encode
// and decode the messages. Every callback runs on the main thread, from the frame's poll of
// the session's network service.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "session/WebSocketClient.h"

namespace dh {

class NetWork {
  public:
    NetWork() = default;
    ~NetWork();  // detaches the connection's handlers: a destroyed object is never called
    NetWork(const NetWork&) = delete;
    NetWork& operator=(const NetWork&) = delete;

    // Stores the address, drops the previous connection (ClearEvent) and starts connecting a
    // new one.
    void Connecting(std::string address);
    // Detaches the four handlers from the current connection, starts closing it and forgets
    // it. Nothing without a connection.
    void ClearEvent();
    // Starts closing the current connection.
    void Close();
    // Sends `msgObj` under `msgID` as one binary frame.
    void SendMessage(uint16_t msgID, std::string_view msgObj);
    void Dispose() {}

    std::string address = "ws://127.0.0.1:8080";
    std::shared_ptr<WebSocketClient> socket;
    int32_t sendCount = 0;
    int32_t receiveCount = 0;
    std::function<void(uint16_t msgID, const std::string& payload)> ReceiveMsgHandle;
    std::function<void()> OnConnect;
    // The session ended without the scripts asking: a connection error, or a close the peer
    // started.
    std::function<void()> OnClosed;

  private:
    void HandleOpen();
    void HandleMessage(std::string_view data, bool binary);
    void HandleClose(uint16_t code, const std::string& reason, bool byPeer);
    void HandleError(const std::string& message);
};

}  // namespace dh
