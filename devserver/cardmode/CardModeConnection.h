#pragma once
// One card-mode WebSocket connection (over plain TCP or TLS, as the server speaks): accepts
// the upgrade, reads frames one at a time, hands them to its handler and writes the answers in
// order. Its state lives in its pending operations (it owns itself through them), so the
// server's stop ends it with the I/O context.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>

#include "devserver/cardmode/CardModeHandler.h"
#include "devserver/http/UpgradedConnection.h"

namespace dh::devserver {

class CardModeServer;

template <class Stream>
class CardModeConnection : public std::enable_shared_from_this<CardModeConnection<Stream>> {
  public:
    CardModeConnection(Stream stream,
                       boost::beast::http::request<boost::beast::http::string_body> upgrade,
                       std::shared_ptr<CardModeServer> server);
    void Run();

  private:
    void Read();
    void OnRead(boost::beast::error_code ec);
    void HandleMessage(const std::string& message);
    void Send(std::string frame);
    void WriteNext();
    void Close(boost::beast::websocket::close_code code);

    std::shared_ptr<CardModeServer> server_;
    boost::beast::websocket::stream<Stream> ws_;
    boost::beast::http::request<boost::beast::http::string_body> request_;
    boost::beast::flat_buffer input_;
    CardModeHandler handler_;
    std::string peer_;
    std::deque<std::string> outbox_;
    int framesReceived_ = 0;
    boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
    bool writing_ = false;
    bool closing_ = false;
};

extern template class CardModeConnection<PlainStream>;
extern template class CardModeConnection<TlsStream>;

}  // namespace dh::devserver
