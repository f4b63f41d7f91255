/*
 * Runs a WebSocket server for a single connection with blocking calls on a thread that the
 * constructor starts. Run accepts the socket, wraps it as plain or TLS depending on the
 * certificate file, and hands either stream to the Serve template for the upgrade, the prepared
 * sends, an optional close and the read loop. The test's thread follows along through atomics and
 * a list guarded by a mutex. The destructor shuts the sockets down to unblock the thread, then
 * joins it.
 */
#include "session/testsupport/BeastPeer.h"

#include <sys/socket.h>

// clang-format off
#include <utility>  // before asio: its awaitable header needs it (Boost 1.74, g++ 12)
// clang-format on
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace dh::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

struct BeastPeer::Impl {
    asio::io_context io;
    // Bound and listening as soon as it is constructed, before the thread starts, so Url has its
    // port and a client can connect right away.
    tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    std::atomic<int> connectionFd = -1;
};

BeastPeer::BeastPeer(Options options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    thread_ = std::thread([this] { Run(); });
}

BeastPeer::~BeastPeer() {
    // Wakes the blocking accept or read of the peer's thread.
    ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
    if (const int fd = impl_->connectionFd; fd >= 0) ::shutdown(fd, SHUT_RDWR);
    thread_.join();
}

std::string BeastPeer::Url() const {
    const bool tls = !options_.certFile.empty();
    return std::string(tls ? "wss" : "ws") +
           "://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port()) + "/cardmode";
}

std::vector<std::string> BeastPeer::Received() const {
    // Returns a copy made under the lock, since the peer's thread may still be appending.
    std::lock_guard lock(mutex_);
    return received_;
}

namespace {

// True when the client closed with a close handshake.
template <class Ws>
bool Serve(Ws& ws, const BeastPeer::Options& options, std::mutex& mutex,
           std::vector<std::string>& received) {
    error_code ec;
    ws.accept(ec);
    if (ec) return false;
    for (const auto& out : options.sends) {
        ws.binary(out.binary);
        ws.write(asio::buffer(out.bytes), ec);
        if (ec) return false;
    }
    if (options.mode == BeastPeer::Mode::CloseMidFrame) {
        // A binary frame header announcing 256 bytes, followed by 2 of them.
        const unsigned char partial[] = {0x82, 0x7E, 0x01, 0x00, 'a', 'b'};
        // Writes beneath the WebSocket layer, which would otherwise send only complete frames. The
        // shutdown then follows without a close frame.
        asio::write(beast::get_lowest_layer(ws), asio::buffer(partial), ec);
        beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both, ec);
        return false;
    }
    if (options.closeWith) {
        ws.close(websocket::close_reason(static_cast<websocket::close_code>(*options.closeWith),
                                         "peer closes"),
                 ec);
    }
    for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        // After the peer's own close the read also ends with `closed`, so `closeWith` rules that
        // case out.
        if (ec) return ec == websocket::error::closed && !options.closeWith;
        {
            std::lock_guard lock(mutex);
            received.push_back(beast::buffers_to_string(buffer.data()));
        }
        if (options.mode == BeastPeer::Mode::Echo) {
            // The echo keeps the kind of the message, text or binary.
            ws.binary(ws.got_binary());
            ws.write(buffer.data(), ec);
            if (ec) return false;
        }
    }
}

}  // namespace

void BeastPeer::Run() {
    error_code ec;
    tcp::socket socket(impl_->io);
    impl_->acceptor.accept(socket, ec);
    if (ec) return;
    impl_->connectionFd = socket.native_handle();
    accepted_ = true;
    if (options_.mode == Mode::Silent) {
        // Swallows the upgrade request byte by byte until the client leaves or the destructor
        // shuts the socket down.
        char byte;
        while (!ec) socket.read_some(asio::buffer(&byte, 1), ec);
        return;
    }
    if (options_.certFile.empty()) {
        websocket::stream<tcp::socket> ws(std::move(socket));
        closedByClient_ = Serve(ws, options_, mutex_, received_);
        return;
    }
    asio::ssl::context context(asio::ssl::context::tls_server);
    context.use_certificate_chain_file(options_.certFile.string(), ec);
    context.use_private_key_file(options_.keyFile.string(), asio::ssl::context::pem, ec);
    websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), context);
    ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
    // A client that refuses the certificate ends here, and `closedByClient_` stays false.
    if (ec) return;
    closedByClient_ = Serve(ws, options_, mutex_, received_);
}

}  // namespace dh::test
