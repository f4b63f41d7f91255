/*
 * Drives a WebSocket connection from the calling thread and decodes protobuf payloads. Writes
 * block, while a read is started asynchronously and the io_context is run for at most the given
 * limit. ReceiveUntil repeats Receive and keeps the frames it passes over in before_, which Last
 * then searches. Once closed_ is set, Receive returns nothing without touching the socket.
 */
#include "devserver/cardmode/tests/CardTestClient.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

namespace dh::devserver::test {

Message Message::Of(std::string bytes) {
    // The string gets its shared home before parsing, because the fields are views into it.
    Message message{std::make_shared<const std::string>(std::move(bytes)), {}};
    // A failed parse may leave some fields behind; clearing them makes a broken message read as an
    // empty one.
    if (!ParseProto(*message.bytes, message.fields)) message.fields.clear();
    return message;
}

int64_t Message::Int(int number) const {
    int64_t value = 0;
    ReadInt(fields, number, value);
    return value;
}

std::string Message::String(int number) const {
    std::string value;
    ReadString(fields, number, value);
    return value;
}

std::vector<int32_t> Message::Ints(int number) const {
    std::vector<int32_t> values;
    ReadRepeatedInts(fields, number, values);
    return values;
}

std::vector<Message> Message::Messages(int number) const {
    std::vector<Message> messages;
    for (const ProtoField& field : fields)
        if (field.number == number && field.wireType == 2)
            messages.push_back(Of(std::string(field.bytes)));
    return messages;
}

Message Message::Sub(int number) const {
    const std::vector<Message> all = Messages(number);
    // The last occurrence wins. With none, the result has no fields and its bytes pointer is null.
    return all.empty() ? Message{} : all.back();
}

// Failures do not throw here but leave connected_ false, so check Connected() first. The ids are
// held by reference and must outlive the client.
CardTestClient::CardTestClient(int port, const MessageIds& ids, const std::string& path)
    : ids_(ids), ws_(io_) {
    boost::beast::error_code ec;
    boost::beast::get_lowest_layer(ws_).socket().connect(
        {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (ec) return;
    ws_.handshake("127.0.0.1", path, ec);
    ws_.binary(true);
    connected_ = !ec;
}

void CardTestClient::SendRaw(const std::string& message) {
    boost::beast::error_code ec;
    ws_.write(boost::asio::buffer(message), ec);
}

void CardTestClient::SendText(const std::string& text) {
    boost::beast::error_code ec;
    ws_.text(true);
    ws_.write(boost::asio::buffer(text), ec);
    // The text setting sticks to the stream, so it is put back for later binary sends.
    ws_.binary(true);
}

void CardTestClient::SendRawSocket(const std::string& bytes) {
    boost::beast::error_code ec;
    boost::asio::write(boost::beast::get_lowest_layer(ws_).socket(), boost::asio::buffer(bytes),
                       ec);
}

void CardTestClient::Send(const std::string& name, const std::string& payload) {
    SendRaw(EncodeCardFrame(ids_.Id(name), payload));
}

std::optional<CardFrame> CardTestClient::Receive(std::chrono::milliseconds limit) {
    if (closed_) return std::nullopt;
    std::optional<CardFrame> frame;
    bool done = false;
    // The handler writes to locals by reference, so it must have run before this function returns.
    ws_.async_read(buffer_, [&](boost::beast::error_code ec, size_t) {
        done = true;
        if (ec) {
            closed_ = true;
            return;
        }
        frame = DecodeCardFrame(boost::beast::buffers_to_string(buffer_.data()));
        buffer_.consume(buffer_.size());
    });
    // A context that ran out of work stays stopped and would run nothing until restarted.
    io_.restart();
    io_.run_for(limit);
    if (!done) {
        // Cancelling makes the pending read complete, and the second run lets its handler finish
        // while frame and done still exist.
        boost::beast::get_lowest_layer(ws_).cancel();
        io_.restart();
        io_.run();
        closed_ = closed_ || !frame;
    }
    return frame;
}

std::optional<Message> CardTestClient::ReceiveUntil(const std::string& name,
                                                    std::chrono::milliseconds limit) {
    before_.clear();
    const uint16_t id = ids_.Id(name);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        // Each read gets only the time left: if the first frame of a 100 ms wait takes 30 ms, the
        // next has about 70.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        std::optional<CardFrame> frame = Receive(left);
        if (!frame) return std::nullopt;
        if (frame->id == id) return Message::Of(frame->payload);
        before_.push_back(std::move(*frame));
    }
    return std::nullopt;
}

std::optional<Message> CardTestClient::Last(const std::string& name) const {
    const uint16_t id = ids_.Id(name);
    // Searches from the newest frame back. The frame that ended ReceiveUntil is not in before_.
    for (auto it = before_.rbegin(); it != before_.rend(); ++it)
        if (it->id == id) return Message::Of(it->payload);
    return std::nullopt;
}

bool CardTestClient::ClosedWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!closed_ && std::chrono::steady_clock::now() < until)
        Receive(std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now()));
    return closed_;
}

void CardTestClient::Drop() {
    boost::beast::error_code ec;
    boost::beast::get_lowest_layer(ws_).socket().close(ec);
    // Set by hand, so a later Receive returns at once instead of reading a closed socket.
    closed_ = true;
}

// Like the two builders below, writes a single field numbered 1; Send adds the frame head.
std::string LoginPayload(const std::string& token) {
    ProtoWriter writer;
    writer.String(1, token);
    return writer.Bytes();
}

std::string PokersPayload(const std::vector<int32_t>& pokers) {
    ProtoWriter writer;
    writer.PackedInts(1, pokers);
    return writer.Bytes();
}

std::string BoolPayload(bool value) {
    ProtoWriter writer;
    writer.Bool(1, value);
    return writer.Bytes();
}

}  // namespace dh::devserver::test
