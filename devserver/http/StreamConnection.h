#pragma once
// One accepted connection on the server's thread, over plain TCP or TLS: (for TLS) the
// handshake under the header time-out, then reads requests under the time-outs, sends each
// answer (a file streamed in 64 KiB writes), keeps the connection for the next request or
// closes it, and carries out an interception's cut or hold. Owned by its pending operations.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <memory>
#include <optional>
#include <string>

#include "devserver/http/Connection.h"
#include "devserver/http/ConnectionProtocol.h"
#include "devserver/http/UpgradedConnection.h"

namespace dh::devserver {

class ConnectionTable;

template <class Stream>
class StreamConnection final : public Connection {
  public:
    // The connection is already counted in `table` for `address`.
    StreamConnection(Stream stream, std::string address, const Router& router,
                     const ServerLimits& limits, ConnectionTable& table);
    ~StreamConnection() override;
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    void Start() override;
    void Close() override;
    void ReleaseHold() override;

  private:
    std::shared_ptr<StreamConnection> Self();
    boost::beast::tcp_stream& Tcp();
    void Advance();
    void Read(ReadPhase phase);
    void SendContinue();
    void SendAnswer(ProtocolStep step);
    void WriteNext();
    void AnswerSent();
    void Hold();
    void Linger();
    void Discard();
    void TakeOver(const UpgradeHandler& handler);
    void SetReadDeadline(ReadPhase phase);

    Stream stream_;
    boost::asio::steady_timer hold_;
    std::string address_;
    const ServerLimits& limits_;
    ConnectionTable& table_;
    boost::beast::flat_buffer input_;
    ConnectionProtocol protocol_;
    std::optional<ReadPhase> deadlinePhase_;  // the phase whose read deadline is running
    int answered_ = 0;
    bool closed_ = false;

    // The answer being sent.
    Answer answer_;
    std::string head_;
    bool headSent_ = false;
    bool closeAfter_ = false;
    uint64_t bodyToSend_ = 0;  // the body (or its cut) without the head
    uint64_t bodySent_ = 0;
    int file_ = -1;
    std::unique_ptr<char[]> chunk_;  // 64 KiB once the connection sends a file
};

extern template class StreamConnection<PlainStream>;
extern template class StreamConnection<TlsStream>;

}  // namespace dh::devserver
