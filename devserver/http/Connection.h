#pragma once
// One accepted connection on the server's thread: reads requests under the time-outs, sends
// each answer (a file streamed in 64 KiB writes), keeps the connection for the next request or
// closes it, and carries out an interception's cut or hold. Owned by its pending operations.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/http/ConnectionProtocol.h"

namespace dh::devserver {

class ConnectionTable;

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    // The connection is already counted in `table` for `address`.
    Connection(boost::asio::ip::tcp::socket socket, std::string address, const Router& router,
               const ServerLimits& limits, ConnectionTable& table);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Start();
    // Ends the connection at once; its pending operations finish aborted.
    void Close();
    // A held answer (an interception's hold) drops its connection now.
    void ReleaseHold();

  private:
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

    boost::beast::tcp_stream stream_;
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

}  // namespace dh::devserver
