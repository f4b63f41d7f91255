/*
 * Drives one client connection, plain or TLS, as a chain of asynchronous steps. Advance() asks the
 * protocol object what to do with the bytes in input_, and the step's completion handler calls
 * Advance() again, until the connection closes or an upgrade handler takes it. Each handler holds
 * a shared pointer to the connection, so the object lives as long as an operation is pending. Data
 * being written stays in members for the same span, and a new answer may replace it only after
 * AnswerSent().
 */
#include "devserver/http/StreamConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/write.hpp>
#include <boost/beast/ssl.hpp>
#include <exception>

#include "devserver/http/ConnectionTable.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace net = boost::asio;
using boost::beast::error_code;

namespace {

constexpr size_t kReadSize = 16 * 1024;
constexpr size_t kChunkSize = 64 * 1024;
// After its last answer a closing connection still reads (and drops) what the client sends
// for this long, so that unread request bytes do not reset the connection before the client
// has read the answer.
constexpr std::chrono::milliseconds kLinger{1000};

}  // namespace

// The input buffer holds a full header block plus one more read. The protocol is given the member
// address_, because the parameter has been moved from by then.
template <class Stream>
StreamConnection<Stream>::StreamConnection(Stream stream, std::string address, const Router& router,
                                           const ServerLimits& limits, ConnectionTable& table)
    : stream_(std::move(stream)),
      hold_(stream_.get_executor()),
      address_(std::move(address)),
      limits_(limits),
      table_(table),
      input_(limits.headerLimit + kReadSize),
      protocol_(router, limits, address_) {}

// Runs once the last handler has let go. The file is still open here if the connection ended in
// the middle of a file body.
template <class Stream>
StreamConnection<Stream>::~StreamConnection() {
    if (file_ >= 0) ::close(file_);
    table_.Remove(this, address_);
}

template <class Stream>
std::shared_ptr<StreamConnection<Stream>> StreamConnection<Stream>::Self() {
    return std::static_pointer_cast<StreamConnection>(shared_from_this());
}

// The deadlines and the socket belong to the lowest layer, which under TLS lies below the
// encryption.
template <class Stream>
boost::beast::tcp_stream& StreamConnection<Stream>::Tcp() {
    return boost::beast::get_lowest_layer(stream_);
}

template <class Stream>
void StreamConnection<Stream>::Start() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        // The handshake needs a deadline of its own, as Read() has not set one yet.
        Tcp().expires_after(limits_.headerTimeout);
        stream_.async_handshake(boost::asio::ssl::stream_base::server,
                                [self = Self()](error_code ec) {
                                    // A plain-text client, a refused certificate, a time-out.
                                    if (ec) return self->Close();
                                    self->Advance();
                                });
    } else {
        Advance();
    }
}

template <class Stream>
void StreamConnection<Stream>::Close() {
    // Closing cancels the pending operations, whose handlers then call Close() again with an
    // error; the flag makes those calls harmless.
    if (closed_) return;
    closed_ = true;
    error_code ec;
    hold_.cancel();
    Tcp().socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
    Tcp().close();
}

// Cancelling the timer completes the wait in Hold() with an error, and its handler closes the
// connection. Without a wait in progress this does nothing.
template <class Stream>
void StreamConnection<Stream>::ReleaseHold() {
    hold_.cancel();
}

template <class Stream>
void StreamConnection<Stream>::Advance() {
    if (closed_) return;
    ProtocolStep step = protocol_.Next(input_);
    switch (step.kind) {
        case ProtocolStep::Kind::Read:
            return Read(step.phase);
        case ProtocolStep::Kind::SendContinue:
            return SendContinue();
        case ProtocolStep::Kind::Answer:
            return SendAnswer(std::move(step));
        case ProtocolStep::Kind::TakeOver:
            return TakeOver(*step.answer.takeover);
    }
}

template <class Stream>
void StreamConnection<Stream>::SetReadDeadline(ReadPhase phase) {
    // A new connection's wait for its first byte counts as header time.
    if (phase == ReadPhase::Idle && answered_ == 0) phase = ReadPhase::Header;
    // The deadline covers a whole phase, not each read. With a header time-out of 5000 ms, a byte
    // arriving after 4900 ms leaves 100 ms for the rest.
    if (deadlinePhase_ == phase) return;
    deadlinePhase_ = phase;
    Tcp().expires_after(phase == ReadPhase::Idle     ? limits_.idleTimeout
                        : phase == ReadPhase::Header ? limits_.headerTimeout
                                                     : limits_.bodyTimeout);
}

template <class Stream>
void StreamConnection<Stream>::Read(ReadPhase phase) {
    SetReadDeadline(phase);
    // Keeps prepare() within the buffer's maximum, beyond which it throws. With a header limit of
    // 16384 the maximum is 32768; if 20000 bytes are waiting, the room is 12768, not 16384.
    const size_t room = std::min(kReadSize, input_.max_size() - input_.size());
    if (room == 0) return Close();  // cannot happen while the protocol limits the header
    stream_.async_read_some(input_.prepare(room), [self = Self()](error_code ec, size_t n) {
        // A time-out, the client gone or the server closing.
        if (ec) return self->Close();
        self->input_.commit(n);
        self->Advance();
    });
}

template <class Stream>
void StreamConnection<Stream>::SendContinue() {
    Tcp().expires_after(limits_.writeTimeout);
    // Forgets the read phase, so that the next Read() sets a new deadline instead of running on
    // under the one for this write.
    deadlinePhase_.reset();
    net::async_write(stream_, net::buffer(ConnectionProtocol::kContinue),
                     [self = Self()](error_code ec, size_t) {
                         if (ec) return self->Close();
                         self->Advance();
                     });
}

template <class Stream>
void StreamConnection<Stream>::SendAnswer(ProtocolStep step) {
    answer_ = std::move(step.answer);
    closeAfter_ = step.close;
    head_ = ResponseHead(answer_.response, step.connectionHeader);
    headSent_ = false;
    const uint64_t length = answer_.headOnly ? 0 : answer_.response.ContentLength();
    // The head still announces the full length. For a body of 1000 bytes, a cut after 300 sends
    // 300 under "Content-Length: 1000", and a cut after 5000 sends all 1000.
    bodyToSend_ = answer_.cutAfter ? std::min(*answer_.cutAfter, length) : length;
    bodySent_ = 0;
    // A HEAD answer has nothing to send and so does not open the file. Opening comes before the
    // head is written, so a missing file closes the connection without a partial answer.
    if (answer_.response.file && bodyToSend_ > 0) {
        file_ = ::open(answer_.response.file->file.c_str(), O_RDONLY | O_CLOEXEC);
        if (file_ < 0) return Close();  // gone since the route looked
        if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(kChunkSize);
    }
    deadlinePhase_.reset();
    WriteNext();
}

// Sends one piece per call and calls itself from the completion handler. A file of 150000 bytes
// goes out as 65536, 65536 and 18928 if every read is full, the first together with the head. A
// last call finds nothing left and ends the answer.
template <class Stream>
void StreamConnection<Stream>::WriteNext() {
    std::vector<net::const_buffer> buffers;
    if (!headSent_) buffers.push_back(net::buffer(head_));
    size_t n = 0;
    if (bodySent_ < bodyToSend_) {
        if (const auto& slice = answer_.response.file) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(kChunkSize, bodyToSend_ - bodySent_));
            // The offset comes from bodySent_, not from a file position, so a short read only
            // makes this piece smaller and the next one starts where it ended.
            const ssize_t got =
                ::pread(file_, chunk_.get(), want, static_cast<off_t>(slice->first + bodySent_));
            if (got <= 0) return Close();  // the file shrank while being sent
            n = static_cast<size_t>(got);
            buffers.push_back(net::buffer(chunk_.get(), n));
        } else {
            n = static_cast<size_t>(bodyToSend_ - bodySent_);
            buffers.push_back(net::buffer(answer_.response.body.data() + bodySent_, n));
        }
    }
    if (buffers.empty()) return AnswerSent();
    Tcp().expires_after(limits_.writeTimeout);
    net::async_write(stream_, buffers, [self = Self(), n](error_code ec, size_t) {
        if (ec) return self->Close();
        self->headSent_ = true;
        self->bodySent_ += n;
        self->WriteNext();
    });
}

template <class Stream>
void StreamConnection<Stream>::AnswerSent() {
    // From the first answer on, waiting for a request counts as idle time in SetReadDeadline().
    ++answered_;
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    // A cut ends the connection even when it lies beyond the body and everything was sent, and it
    // takes precedence over the lingering close.
    if (answer_.cutAfter) return answer_.hold ? Hold() : Close();
    if (closeAfter_) return Linger();
    // Releases the old body before waiting. Advance() looks at input_ before it reads, so a next
    // request that has already arrived is answered without another read.
    answer_ = Answer{};
    Advance();
}

template <class Stream>
void StreamConnection<Stream>::Hold() {
    // This time is never reached; the wait ends by cancellation, from ReleaseHold() or Close().
    hold_.expires_at(net::steady_timer::time_point::max());
    hold_.async_wait([self = Self()](error_code) { self->Close(); });
}

template <class Stream>
void StreamConnection<Stream>::Linger() {
    error_code ec;
    Tcp().socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
    // Set once for all the reads of Discard(), so a client that keeps sending cannot stretch the
    // linger time.
    Tcp().expires_after(kLinger);
    Discard();
}

template <class Stream>
void StreamConnection<Stream>::Discard() {
    // Emptying the buffer each time guarantees room for a full read.
    input_.clear();
    stream_.async_read_some(input_.prepare(kReadSize), [self = Self()](error_code ec, size_t) {
        if (ec) return self->Close();  // the client's end, or the linger time is over
        self->Discard();
    });
}

template <class Stream>
void StreamConnection<Stream>::TakeOver(const UpgradeHandler& handler) {
    // The old deadline would otherwise still apply to what the new owner does with the stream.
    Tcp().expires_never();
    // Set before the stream is moved away, so that a later Close() or Advance() leaves the
    // moved-from stream alone.
    closed_ = true;
    // input_ goes along because it may hold bytes the client sent right after the request.
    UpgradedConnection upgraded{std::move(stream_), protocol_.TakeRequest(), std::move(input_)};
    try {
        handler(std::move(upgraded));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("DevServer: upgrade route failed: ") + e.what());
    }
}

// The member definitions are in this source file, so each stream type used elsewhere has to be
// instantiated here; another type would fail to link.
template class StreamConnection<PlainStream>;
template class StreamConnection<TlsStream>;

}  // namespace dh::devserver
