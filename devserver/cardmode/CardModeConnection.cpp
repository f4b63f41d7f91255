/*
 * Runs one WebSocket session as a chain of asynchronous steps: Run accepts the upgrade, then Read
 * and OnRead alternate, and each binary message goes through the handler, whose answers are queued
 * in the outbox. WriteNext empties that queue one frame at a time, independently of the reading.
 * Each pending operation holds a shared pointer to the connection, so it lives until no operation
 * is left; it must therefore be owned by a shared_ptr before Run is called.
 */
#include "devserver/cardmode/CardModeConnection.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "devserver/cardmode/CardModeServer.h"
#include "engine/core/Log.h"

namespace dh::devserver {

namespace websocket = boost::beast::websocket;

// The handler is built from server_, not from the parameter, which has been moved from by then;
// this relies on server_ being declared first.
template <class Stream>
CardModeConnection<Stream>::CardModeConnection(
    Stream stream, boost::beast::http::request<boost::beast::http::string_body> upgrade,
    std::shared_ptr<CardModeServer> server)
    : server_(std::move(server)),
      ws_(std::move(stream)),
      request_(std::move(upgrade)),
      handler_(server_->Context()) {
    boost::beast::error_code ec;
    const auto endpoint = boost::beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    peer_ = ec ? "?" : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

template <class Stream>
void CardModeConnection<Stream>::Run() {
    ws_.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::server));
    // Beast itself fails the read with message_too_big once a message passes this limit, which
    // OnRead reports.
    ws_.read_message_max(server_->Options().frameLimit);
    ws_.binary(true);
    ws_.async_accept(request_, [self = this->shared_from_this()](boost::beast::error_code ec) {
        if (ec) {
            engine::Log::Warning("card mode: handshake with " + self->peer_ +
                                 " failed: " + ec.message());
            return;
        }
        self->Read();
    });
}

template <class Stream>
void CardModeConnection<Stream>::Read() {
    ws_.async_read(input_, [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
        self->OnRead(ec);
    });
}

template <class Stream>
void CardModeConnection<Stream>::OnRead(boost::beast::error_code ec) {
    if (ec == websocket::error::closed) return;
    if (ec) {
        if (ec == websocket::error::message_too_big)
            engine::Log::Warning("card mode: " + peer_ + " sent a frame over " +
                                 std::to_string(server_->Options().frameLimit) + " bytes; closing");
        else
            engine::Log::Info("card mode: connection from " + peer_ + " ended: " + ec.message());
        return;
    }
    const std::string message = boost::beast::buffers_to_string(input_.data());
    // The buffer has to be emptied before the next read, which would otherwise append to the old
    // message.
    input_.consume(input_.size());
    if (ws_.got_text())
        engine::Log::Warning("card mode: " + peer_ + " sent a text message; ignored");
    else
        HandleMessage(message);
    // Returning without another Read ends the reading; the answers queued just now are still
    // written before the close.
    if (handler_.WantsClose()) return Close(websocket::close_code::normal);
    // Every message counts towards the drop, ignored text and malformed frames included.
    if (server_->TakeDrop(++framesReceived_)) {
        engine::Log::Info("card mode: dropping the session of " + peer_ + " after " +
                          std::to_string(framesReceived_) + " frames (setting)");
        return Close(websocket::close_code::going_away);
    }
    Read();
}

template <class Stream>
void CardModeConnection<Stream>::HandleMessage(const std::string& message) {
    const std::optional<CardFrame> frame = DecodeCardFrame(message);
    if (!frame) {
        engine::Log::Warning("card mode: " + peer_ + " sent a malformed frame (" +
                             std::to_string(message.size()) + " bytes); ignored");
        return;
    }
    for (const CardFrame& answer : handler_.Handle(*frame))
        Send(EncodeCardFrame(answer.id, answer.payload));
}

template <class Stream>
void CardModeConnection<Stream>::Send(std::string frame) {
    outbox_.push_back(std::move(frame));
    // A WebSocket stream allows one write at a time, so while one is running the frame only queues
    // and its completion picks it up.
    if (!writing_) WriteNext();
}

template <class Stream>
void CardModeConnection<Stream>::WriteNext() {
    if (outbox_.empty()) {
        writing_ = false;
        if (closing_) Close(closeCode_);
        return;
    }
    writing_ = true;
    // The buffer points into the queue, so the frame is removed only once the write is done;
    // adding to the back of a deque does not move it.
    ws_.async_write(boost::asio::buffer(outbox_.front()),
                    [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
                        if (ec) return;
                        self->outbox_.pop_front();
                        self->WriteNext();
                    });
}

template <class Stream>
void CardModeConnection<Stream>::Close(websocket::close_code code) {
    closing_ = true;
    closeCode_ = code;
    // WriteNext calls Close again with the stored code when the queue is empty.
    if (writing_) return;  // closes once the answers are out
    ws_.async_close(code, [self = this->shared_from_this()](boost::beast::error_code) {});
}

// The header declares these two extern, so the template bodies can stay in this file; another
// stream type needs a line in both places.
template class CardModeConnection<PlainStream>;
template class CardModeConnection<TlsStream>;

}  // namespace dh::devserver
