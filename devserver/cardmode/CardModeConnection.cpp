#include "devserver/cardmode/CardModeConnection.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "devserver/cardmode/CardModeServer.h"
#include "engine/core/Log.h"

namespace dh::devserver {

namespace websocket = boost::beast::websocket;

CardModeConnection::CardModeConnection(UpgradedConnection upgraded,
                                       std::shared_ptr<CardModeServer> server)
    : server_(std::move(server)),
      ws_(std::move(upgraded.stream)),
      request_(std::move(upgraded.request)),
      handler_(server_->Context()) {
    boost::beast::error_code ec;
    const auto endpoint = boost::beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    peer_ = ec ? "?" : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

void CardModeConnection::Run() {
    ws_.set_option(websocket::stream_base::timeout::suggested(boost::beast::role_type::server));
    ws_.read_message_max(server_->Options().frameLimit);
    ws_.binary(true);
    ws_.async_accept(request_, [self = shared_from_this()](boost::beast::error_code ec) {
        if (ec) {
            engine::Log::Warning("card mode: handshake with " + self->peer_ +
                                 " failed: " + ec.message());
            return;
        }
        self->Read();
    });
}

void CardModeConnection::Read() {
    ws_.async_read(input_, [self = shared_from_this()](boost::beast::error_code ec, size_t) {
        self->OnRead(ec);
    });
}

void CardModeConnection::OnRead(boost::beast::error_code ec) {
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
    input_.consume(input_.size());
    if (ws_.got_text())
        engine::Log::Warning("card mode: " + peer_ + " sent a text message; ignored");
    else
        HandleMessage(message);
    if (handler_.WantsClose()) return Close();
    Read();
}

void CardModeConnection::HandleMessage(const std::string& message) {
    const std::optional<CardFrame> frame = DecodeCardFrame(message);
    if (!frame) {
        engine::Log::Warning("card mode: " + peer_ + " sent a malformed frame (" +
                             std::to_string(message.size()) + " bytes); ignored");
        return;
    }
    for (const CardFrame& answer : handler_.Handle(*frame))
        Send(EncodeCardFrame(answer.id, answer.payload));
}

void CardModeConnection::Send(std::string frame) {
    outbox_.push_back(std::move(frame));
    if (!writing_) WriteNext();
}

void CardModeConnection::WriteNext() {
    if (outbox_.empty()) {
        writing_ = false;
        if (closing_) Close();
        return;
    }
    writing_ = true;
    ws_.async_write(boost::asio::buffer(outbox_.front()),
                    [self = shared_from_this()](boost::beast::error_code ec, size_t) {
                        if (ec) return;
                        self->outbox_.pop_front();
                        self->WriteNext();
                    });
}

void CardModeConnection::Close() {
    closing_ = true;
    if (writing_) return;  // closes once the answers are out
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](boost::beast::error_code) {});
}

}  // namespace dh::devserver
