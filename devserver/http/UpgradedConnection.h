#pragma once
// A connection an upgrade route took over: the stream (plain TCP, or TLS when the server
// speaks it; no time-out set; on the server's thread), the upgrade request for the handshake,
// and any bytes the client sent after it. The server no longer tracks it; Stop() ends it by
// destroying the server's I/O context, so the new owner keeps its state in its pending
// operations' handlers.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <variant>

namespace dh::devserver {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

struct UpgradedConnection {
    std::variant<PlainStream, TlsStream> stream;
    boost::beast::http::request<boost::beast::http::string_body> request;
    boost::beast::flat_buffer buffer;
};

}  // namespace dh::devserver
