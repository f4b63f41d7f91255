#pragma once
// A plain TCP client for server tests: connects from a chosen loopback address, sends exact
// bytes and reads answers as they arrive, every wait bounded (poll with a time-out).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dh::test {

// One answer as read off the wire.
struct RawAnswer {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (exact case as the server writes it), "" when absent.
    std::string Header(std::string_view name) const {
        for (const auto& [k, v] : headers)
            if (k == name) return v;
        return {};
    }
    bool Has(std::string_view name) const {
        for (const auto& h : headers)
            if (h.first == name) return true;
        return false;
    }
};

class RawClient {
  public:
    using Clock = std::chrono::steady_clock;

    // Connects to 127.0.0.1:port from `source` (any 127.x.y.z address is local on Linux).
    explicit RawClient(int port, const char* source = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes) {
        return fd_ >= 0 && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                               static_cast<ssize_t>(bytes.size());
    }

    // The next answer (head, then Content-Length bytes of body; none for `head` requests);
    // nullopt when the connection closed first or `timeout` passed.
    std::optional<RawAnswer> ReadAnswer(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                        bool head = false) {
        const auto end = Clock::now() + timeout;
        size_t headEnd;
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!Fill(end)) return std::nullopt;
        RawAnswer answer;
        std::string_view text(buffer_.data(), headEnd);
        const size_t lineEnd = text.find("\r\n");
        const std::string_view statusLine = text.substr(0, lineEnd);
        if (statusLine.size() < 12) return std::nullopt;
        answer.status = std::stoi(std::string(statusLine.substr(9, 3)));
        size_t at = lineEnd == std::string_view::npos ? text.size() : lineEnd + 2;
        while (at < text.size()) {
            size_t next = text.find("\r\n", at);
            if (next == std::string_view::npos) next = text.size();
            const std::string_view line = text.substr(at, next - at);
            const size_t colon = line.find(": ");
            if (colon != std::string_view::npos)
                answer.headers.emplace_back(std::string(line.substr(0, colon)),
                                            std::string(line.substr(colon + 2)));
            at = next + 2;
        }
        const size_t length = head || answer.Header("Content-Length").empty()
                                  ? 0
                                  : std::stoul(answer.Header("Content-Length"));
        const size_t bodyStart = headEnd + 4;
        while (buffer_.size() < bodyStart + length)
            if (!Fill(end)) return std::nullopt;
        answer.body = buffer_.substr(bodyStart, length);
        buffer_.erase(0, bodyStart + length);
        return answer;
    }
    // Everything until the server closes; nullopt when `timeout` passed first.
    std::optional<std::string> ReadToClose(
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto end = Clock::now() + timeout;
        while (!closed_)
            if (!Fill(end) && !closed_) return std::nullopt;
        return std::exchange(buffer_, {});
    }
    // Whether the server closes the connection (or resets it) within `timeout`; what arrived
    // before is dropped.
    bool ClosedWithin(std::chrono::milliseconds timeout) {
        return ReadToClose(timeout).has_value();
    }
    // Bytes received so far and not yet read as an answer.
    const std::string& Pending() const { return buffer_; }

  private:
    // Reads what arrives before `end`; false on time-out or close.
    bool Fill(Clock::time_point end) {
        if (fd_ < 0 || closed_) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) return false;
        char chunk[16384];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
};

}  // namespace dh::test
