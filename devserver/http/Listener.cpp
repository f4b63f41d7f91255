/*
 * Opens the listening socket, accepts clients on one background thread and gives each admitted
 * socket to a connection object that then drives itself. A non-null io_ marks the server as
 * started. The handlers capture a bare `this`, so Stop() has to end the thread before the members
 * they use go away, and the destructor calls it for that reason. The router and the limits are
 * kept by reference and must outlive the listener.
 */
#include "devserver/http/Listener.h"

#include <boost/asio/post.hpp>

#include "devserver/http/StreamConnection.h"

namespace dh::devserver {
namespace net = boost::asio;
using net::ip::tcp;

Listener::Listener(const Router& router, const ServerLimits& limits)
    : router_(router), limits_(limits), table_(limits.maxConnectionsPerAddress) {}

Listener::~Listener() {
    Stop();
}

int Listener::Start(const std::string& host, int port, std::string& error) {
    // Everything is built in locals and moved into the members only once the socket listens, so a
    // failed Start() leaves io_ null and Stop() has nothing to do.
    auto io = std::make_unique<net::io_context>(1);
    boost::system::error_code ec;
    tcp::resolver resolver(*io);
    const auto endpoints =
        resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) {
        error = ec ? ec.message() : "no address";
        return -1;
    }
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    auto acceptor = std::make_unique<tcp::acceptor>(*io);
    // Each call yields a true value on failure, so the chain ends at the first one and its message
    // is the one reported.
    if (acceptor->open(endpoint.protocol(), ec) ||
        acceptor->set_option(tcp::acceptor::reuse_address(true), ec) ||
        acceptor->bind(endpoint, ec) ||
        acceptor->listen(net::socket_base::max_listen_connections, ec)) {
        error = ec.message();
        return -1;
    }
    // Port 0 lets the system choose, so the real port is read back from the socket.
    const int bound = acceptor->local_endpoint(ec).port();
    retry_ = std::make_unique<net::steady_timer>(*io);
    acceptor_ = std::move(acceptor);
    io_ = std::move(io);
    // The first accept is queued before the thread starts: run() returns at once when the context
    // has no work.
    Accept();
    thread_ = std::thread([io = io_.get()] { io->run(); });
    return bound;
}

void Listener::Stop() {
    if (!io_) return;
    // Makes run() return without waiting for pending operations, so a slow client does not delay
    // the join.
    io_->stop();
    if (thread_.joinable()) thread_.join();
    // The thread has ended: the connections can be closed from here.
    table_.CloseAll();
    boost::system::error_code ec;
    acceptor_->close(ec);
    // The acceptor and the timer use the context and have to go before it.
    acceptor_.reset();
    retry_.reset();
    io_.reset();  // destroys the pending handlers and with them the connections
}

void Listener::ReleaseHeld() {
    // Posted so that the table is walked on the I/O thread, not on the caller's.
    if (io_) net::post(*io_, [this] { table_.ReleaseHeld(); });
}

void Listener::Accept() {
    acceptor_->async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
        OnAccept(ec, std::move(socket));
    });
}

void Listener::OnAccept(const boost::system::error_code& ec, tcp::socket socket) {
    // The acceptor was closed: accepting must not be queued again.
    if (ec == net::error::operation_aborted) return;
    if (ec) {
        // Out of descriptors, say: try again shortly rather than spin.
        retry_->expires_after(std::chrono::milliseconds(50));
        retry_->async_wait([this](const boost::system::error_code& waitError) {
            if (!waitError) Accept();
        });
        return;
    }
    // The client may already be gone; its socket is then dropped and accepting goes on.
    boost::system::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    if (!peerError) {
        const std::string address = peer.address().to_string();
        socket.set_option(tcp::no_delay(true), peerError);
        if (!table_.Admit(address)) {
            // A TLS client could not read a plain answer: it is only closed.
            if (tls_)
                socket.close(peerError);
            else
                RefuseOverCap(socket, address);
        } else {
            auto connection = MakeConnection(std::move(socket), address);
            table_.Add(connection);
            connection->Start();
        }
    }
    Accept();
}

std::shared_ptr<Connection> Listener::MakeConnection(tcp::socket socket,
                                                     const std::string& address) {
    if (!tls_)
        return std::make_shared<StreamConnection<PlainStream>>(PlainStream(std::move(socket)),
                                                               address, router_, limits_, table_);
    return std::make_shared<StreamConnection<TlsStream>>(
        TlsStream(PlainStream(std::move(socket)), *tls_), address, router_, limits_, table_);
}

void Listener::RefuseOverCap(tcp::socket& socket, const std::string& address) {
    const std::string text = "too many connections from " + address + "\n";
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: " +
        std::to_string(text.size()) + "\r\nContent-Type: text/plain\r\n\r\n" + text;
    boost::system::error_code ec;
    socket.non_blocking(true, ec);  // a fresh socket's send buffer takes it whole; never wait
    socket.send(net::buffer(answer), 0, ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
}

}  // namespace dh::devserver
