/*
 * Runs a WebSocket client over plain TCP or TLS on the shared network context. An address is
 * parsed first, then the connection goes through name lookup, TCP connect, an optional TLS
 * handshake and the upgrade request, each step started by the completion of the one before. Once
 * open, one read is kept pending and outgoing messages leave one by one from a queue. A phase
 * value ties this together: completions check it, so those that arrive after the end are ignored,
 * and the end is reported once, as a close or an error.
 */
#include "session/WebSocketClient.h"

#include <openssl/ssl.h>

// clang-format off
#include <utility>  // before asio: its awaitable header needs it (Boost 1.74, g++ 12)
// clang-format on
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <type_traits>

#include "core/Settings.h"
#include "engine/core/Log.h"
#include "session/WebSocketIo.h"
#include "session/WebSocketService.h"

namespace dh {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// A larger message is refused (the connection fails with an error).
constexpr size_t kMaxMessageBytes = 4 * 1024 * 1024;
constexpr int kDefaultConnectTimeoutSeconds = 10;

struct Url {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target = "/";
    std::string error;  // empty when the URL is usable
};

Url ParseUrl(std::string_view text) {
    Url url;
    std::string_view rest;
    if (text.starts_with("ws://")) {
        rest = text.substr(5);
    } else if (text.starts_with("wss://")) {
        url.tls = true;
        rest = text.substr(6);
    } else {
        url.error = "not a ws:// or wss:// address: " + std::string(text);
        return url;
    }
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) url.target = std::string(rest.substr(slash));
    const size_t colon = authority.rfind(':');
    // A colon followed by "]" belongs to a bracketed IPv6 address and not to a port: "[::1]" keeps
    // its colons and gets the default port.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        url.port = std::string(authority.substr(colon + 1));
        authority = authority.substr(0, colon);
    } else {
        url.port = url.tls ? "443" : "80";
    }
    if (authority.size() > 1 && authority.front() == '[' && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    url.host = std::string(authority);
    if (url.host.empty() || url.port.empty())
        url.error = "no host in address: " + std::string(text);
    return url;
}

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// The TLS client context: the system's trusted roots, plus the CA file of the setting
// "sessionTrustedCaFile" when there is one; the peer's certificate and host name are checked.
std::unique_ptr<ssl::context> MakeTlsContext(std::string& error) {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    error_code ec;
    context->set_default_verify_paths(ec);
    const std::string caFile = Settings::Instance().GetString("sessionTrustedCaFile");
    if (!caFile.empty()) {
        context->load_verify_file(caFile, ec);
        // The failure is handed back as text and not thrown. The connection is still created and
        // reports it when Connect is called.
        if (ec) error = "cannot load the trusted CA file " + caFile + ": " + ec.message();
    }
    context->set_verify_mode(ssl::verify_peer);
    return context;
}

// One connection, used once: the phase only moves forward, so reconnecting needs a new object.
// Each pending operation holds a shared pointer to the connection, which keeps it alive until the
// completion has run, even if the owner has let go of it.
template <class Stream>
class Connection final : public WebSocketClient,
                         public std::enable_shared_from_this<Connection<Stream>> {
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  public:
    Connection(std::shared_ptr<WebSocketIo> io, Url url, std::unique_ptr<ssl::context> tls,
               std::string setupError)
        : io_(std::move(io)),
          url_(std::move(url)),
          tls_(std::move(tls)),
          resolver_(io_->context),
          ws_(MakeStream()),
          setupError_(std::move(setupError)) {}

    void Connect() override {
        // A second call, or one after the end, does nothing.
        if (phase_ != Phase::Idle) return;
        phase_ = Phase::Connecting;
        // Held weakly, so the list does not keep a dropped connection alive.
        io_->clients.push_back(this->weak_from_this());
        const int seconds =
            Settings::Instance().GetInt("sessionConnectTimeout", kDefaultConnectTimeoutSeconds);
        // One limit covers lookup, TCP, TLS and upgrade together: started at 100 with 10 seconds,
        // the attempt fails at the first check from 110 on unless it is open by then.
        deadline_ = WebSocketService::Instance().Now() + seconds;
        if (!url_.error.empty() || !setupError_.empty()) {
            const std::string why = url_.error.empty() ? setupError_ : url_.error;
            // Posted and not called directly, so the error handler runs from a later poll and not
            // inside the caller's Connect.
            asio::post(io_->context, [self = this->shared_from_this(), why] { self->Fail(why); });
            return;
        }
        resolver_.async_resolve(url_.host, url_.port,
                                [self = this->shared_from_this()](error_code ec, auto results) {
                                    self->OnResolve(ec, results);
                                });
    }

    void Send(std::string bytes) override {
        if (phase_ != Phase::Open) {
            engine::Log::Warning("WebSocket: not open, a message of " +
                                 std::to_string(bytes.size()) + " bytes is dropped");
            return;
        }
        outbox_.push_back(std::move(bytes));
        // A size of 1 means no write was in progress. Otherwise OnWrite sends this message in its
        // turn, since the stream allows only one write at a time.
        if (outbox_.size() == 1) WriteNext();
    }

    // What happens depends on the phase. While connecting there is no peer to say goodbye to, so
    // everything is stopped and the close is reported before this returns. When open, a closing
    // handshake starts and the report comes later. In the other phases the call does nothing.
    void Close() override {
        if (phase_ == Phase::Connecting) {
            Stop();
            EmitClose(static_cast<uint16_t>(websocket::close_code::normal), "", false);
            return;
        }
        if (phase_ != Phase::Open) return;
        phase_ = Phase::Closing;
        ws_.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](error_code ec) { self->OnClosed(ec); });
    }

    bool IsOpen() const override { return phase_ == Phase::Open; }

    // Ends the connection without telling the owner: the handlers go first, and the final phase
    // makes late completions return early.
    void Abandon() override {
        DetachHandlers();
        Stop();
    }

    void CheckDeadline(double now) override {
        if (phase_ != Phase::Connecting || now < deadline_) return;
        Fail("the connection to " + url_.host + ":" + url_.port + " was not open after " +
             std::to_string(Settings::Instance().GetInt("sessionConnectTimeout",
                                                        kDefaultConnectTimeoutSeconds)) +
             " s");
    }

  private:
    // Connecting lasts until the upgrade has succeeded, not just the TCP connect. Closing means
    // our own close was started, and Done is final.
    enum class Phase { Idle, Connecting, Open, Closing, Done };

    // Called while the members are being initialized, so it may use only those declared before
    // ws_.
    Stream MakeStream() {
        if constexpr (kTls)
            return Stream(io_->context, *tls_);
        else
            return Stream(io_->context);
    }

    void OnResolve(error_code ec, const tcp::resolver::results_type& results) {
        // The attempt may have been closed or timed out while the lookup ran. The same check opens
        // the later connect steps.
        if (phase_ != Phase::Connecting) return;
        if (ec) return Fail("cannot resolve " + url_.host + ": " + ec.message());
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = this->shared_from_this()](error_code e, const tcp::endpoint&) {
                self->OnTcpConnect(e);
            });
    }

    void OnTcpConnect(error_code ec) {
        if (phase_ != Phase::Connecting) return;
        if (ec) return Fail(ec.message());
        if constexpr (kTls) {
            error_code notAddress;
            asio::ip::make_address(url_.host, notAddress);
            SSL* handle = ws_.next_layer().native_handle();
            // The server name extension takes host names and not IP addresses, so it is set only
            // when the host does not parse as an address.
            if (notAddress && !SSL_set_tlsext_host_name(handle, url_.host.c_str()))
                return Fail("cannot set the TLS server name " + url_.host);
            // Checks that the certificate was issued for this host, in addition to the trust chain
            // check set on the context.
            ws_.next_layer().set_verify_callback(ssl::host_name_verification(url_.host));
            ws_.next_layer().async_handshake(
                ssl::stream_base::client,
                [self = this->shared_from_this()](error_code e) { self->OnTlsHandshake(e); });
        } else {
            Upgrade();
        }
    }

    void OnTlsHandshake(error_code ec) {
        if (phase_ != Phase::Connecting) return;
        if (ec) return Fail("TLS: " + ec.message());
        Upgrade();
    }

    void Upgrade() {
        // Set before the first read. A message over the limit makes that read fail, which ends the
        // connection through Fail.
        ws_.read_message_max(kMaxMessageBytes);
        ws_.async_handshake(
            url_.host + ":" + url_.port, url_.target,
            [self = this->shared_from_this()](error_code ec) { self->OnUpgrade(ec); });
    }

    void OnUpgrade(error_code ec) {
        if (phase_ != Phase::Connecting) return;
        if (ec) return Fail("upgrade refused: " + ec.message());
        // The phase changes before the open handler runs, so the handler can already send. Reading
        // is started first as well, because the handler may close the connection.
        phase_ = Phase::Open;
        ws_.binary(true);
        ReadNext();
        EmitOpen();
    }

    void ReadNext() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](error_code ec, size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(error_code ec) {
        if (phase_ == Phase::Done) return;
        // The stream reports this error once the close handshake is complete. If we were still
        // open, the peer began it; in the closing phase it is the answer to our own close.
        if (ec == websocket::error::closed) return ReportClose(phase_ == Phase::Open);
        if (ec) {
            // Our own close is under way and OnClosed will report the result, so the aborted read
            // stays silent.
            if (phase_ == Phase::Closing && ec == asio::error::operation_aborted) return;
            return Fail(ec.message());
        }
        // The data is copied out because the buffer is reused, and the text or binary flag is
        // taken before the next read can change it. The next read starts before the handler runs,
        // so a handler that closes the connection also ends that read.
        const std::string data = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        const bool binary = ws_.got_binary();
        ReadNext();
        EmitMessage(data, binary);
    }

    void WriteNext() {
        // The buffer only refers to the front string, so the string stays in the queue until
        // OnWrite removes it. Appending to a deque does not move it.
        ws_.async_write(
            asio::buffer(outbox_.front()),
            [self = this->shared_from_this()](error_code ec, size_t) { self->OnWrite(ec); });
    }

    void OnWrite(error_code ec) {
        // After Stop the queue is empty, and removing an element from it would be undefined.
        if (phase_ != Phase::Open && phase_ != Phase::Closing) return;
        if (ec) {
            if (phase_ == Phase::Closing) return;
            return Fail("send failed: " + ec.message());
        }
        outbox_.pop_front();
        if (!outbox_.empty()) WriteNext();
    }

    void OnClosed(error_code ec) {
        // The pending read may see the close first and report it. Whichever completion comes first
        // sets Done, and the other returns here.
        if (phase_ == Phase::Done) return;
        if (ec) return Fail("close failed: " + ec.message());
        ReportClose(false);
    }

    // `byPeer`: the peer's close frame came while the connection was open (not an answer to
    // ours).
    void ReportClose(bool byPeer) {
        const websocket::close_reason& reason = ws_.reason();
        // A close frame may carry no status code; that case is reported as 1000, a normal closure.
        const uint16_t code = reason.code == websocket::close_code::none
                                  ? static_cast<uint16_t>(websocket::close_code::normal)
                                  : static_cast<uint16_t>(reason.code);
        // Copied into a string of its own, so the handler does not depend on the stream's storage.
        const std::string text(reason.reason.data(), reason.reason.size());
        Stop();
        EmitClose(code, text, byPeer);
    }

    void Fail(const std::string& message) {
        // Keeps the end from being reported twice, for example when a read and a write fail
        // together.
        if (phase_ == Phase::Done) return;
        Stop();
        EmitError(message);
    }

    // Ends every operation (they complete as aborted and do nothing).
    void Stop() {
        phase_ = Phase::Done;
        outbox_.clear();
        resolver_.cancel();
        error_code ignored;
        // Closing the socket makes pending socket operations complete with an error. A failure
        // here is ignored, as the connection is over anyway.
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    // Shared ownership, and declared first so that it is destroyed last: the resolver and the
    // stream both use its context.
    std::shared_ptr<WebSocketIo> io_;
    Url url_;
    std::unique_ptr<ssl::context> tls_;  // before ws_, which refers to it
    tcp::resolver resolver_;
    Stream ws_;
    std::string setupError_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    Phase phase_ = Phase::Idle;
    double deadline_ = 0;
};

}  // namespace

// Starts no network activity. A bad address or a CA file that cannot be loaded still yields an
// object, so the caller learns of it through the error handler after Connect.
std::shared_ptr<WebSocketClient> WebSocketClient::Create(std::string url) {
    const std::shared_ptr<WebSocketIo>& io = WebSocketService::Instance().Io();
    Url parsed = ParseUrl(url);
    if (!parsed.tls)
        return std::make_shared<Connection<PlainStream>>(io, std::move(parsed), nullptr, "");
    std::string error;
    auto tls = MakeTlsContext(error);
    return std::make_shared<Connection<TlsStream>>(io, std::move(parsed), std::move(tls), error);
}

// Codes without a name here are returned as digits, so 4000 becomes "4000".
std::string WebSocketClient::CloseStatusName(uint16_t code) {
    switch (code) {
        case 1000:
            return "NormalClosure";
        case 1001:
            return "EndpointUnavailable";
        case 1002:
            return "ProtocolError";
        case 1003:
            return "InvalidMessageType";
        case 1005:
            return "Empty";
        case 1007:
            return "InvalidPayloadData";
        case 1008:
            return "PolicyViolation";
        case 1009:
            return "MessageTooBig";
        case 1010:
            return "MandatoryExtension";
        case 1011:
            return "InternalServerError";
        default:
            return std::to_string(code);
    }
}

// Each handler is copied before it runs: it may detach the handlers (or reconnect) itself.
void WebSocketClient::EmitOpen() {
    if (auto handler = handlers_.onOpen) handler();
}
void WebSocketClient::EmitMessage(std::string_view data, bool binary) {
    if (auto handler = handlers_.onMessage) handler(data, binary);
}
void WebSocketClient::EmitClose(uint16_t code, const std::string& reason, bool byPeer) {
    if (auto handler = handlers_.onClose) handler(code, reason, byPeer);
}
void WebSocketClient::EmitError(const std::string& message) {
    if (auto handler = handlers_.onError) handler(message);
}

}  // namespace dh
