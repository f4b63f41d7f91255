#pragma once
// A card-mode test client over a real WebSocket on loopback: sends frames (head + payload),
// receives them with a time limit, and reads payloads as protobuf fields by number.
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/cardmode/CardFrame.h"
#include "devserver/cardmode/MessageIds.h"
#include "devserver/cardmode/ProtoWire.h"

namespace dh::devserver::test {

// A decoded message: its fields by number (sub-messages decoded on demand). The fields view
// the shared bytes, so copies stay valid.
struct Message {
    std::shared_ptr<const std::string> bytes;
    std::vector<ProtoField> fields;

    static Message Of(std::string bytes);
    int64_t Int(int number) const;
    std::string String(int number) const;
    std::vector<int32_t> Ints(int number) const;
    std::vector<Message> Messages(int number) const;
    Message Sub(int number) const;
};

class CardTestClient {
  public:
    CardTestClient(int port, const MessageIds& ids, const std::string& path = "/cardmode");
    bool Connected() const { return connected_; }

    void SendRaw(const std::string& message);  // one binary WebSocket message as is
    void SendText(const std::string& text);
    // Bytes straight onto the TCP connection, under the WebSocket layer.
    void SendRawSocket(const std::string& bytes);
    void Send(const std::string& name, const std::string& payload = {});
    // The next frame within the time limit.
    std::optional<CardFrame> Receive(std::chrono::milliseconds limit = std::chrono::seconds(2));
    // Frames until (and including) the first of the named message; nullopt on time-out.
    std::optional<Message> ReceiveUntil(const std::string& name,
                                        std::chrono::milliseconds limit = std::chrono::seconds(2));
    // Every frame received before the named one, kept from the last ReceiveUntil.
    const std::vector<CardFrame>& Before() const { return before_; }
    std::optional<Message> Last(const std::string& name) const;
    // True when the server closed the connection within the limit.
    bool ClosedWithin(std::chrono::milliseconds limit);
    // Drops the TCP connection without a WebSocket close.
    void Drop();

  private:
    const MessageIds& ids_;
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::vector<CardFrame> before_;
    bool connected_ = false;
    bool closed_ = false;
};

// Payload builders for the requests.
std::string LoginPayload(const std::string& token);
std::string PokersPayload(const std::vector<int32_t>& pokers);
std::string BoolPayload(bool value);

}  // namespace dh::devserver::test
