#pragma once
// A WebSocket peer for the session tests on 127.0.0.1 (ws:// or wss://), served by Boost.Beast
// on a thread of its own: it accepts one connection, sends what it was given, then echoes or
// records what it receives. Other modes misbehave on purpose: never answer the upgrade, or
// cut the connection in the middle of a frame.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dh::test {

class BeastPeer {
  public:
    enum class Mode { Echo, Record, Silent, CloseMidFrame };
    struct Outgoing {
        bool binary = true;
        std::string bytes;
    };
    struct Options {
        Mode mode = Mode::Echo;
        std::vector<Outgoing> sends;              // sent right after the upgrade
        std::optional<uint16_t> closeWith;        // then a close handshake with this code
        std::filesystem::path certFile, keyFile;  // both set: wss://
    };

    explicit BeastPeer(Options options);
    ~BeastPeer();
    BeastPeer(const BeastPeer&) = delete;
    BeastPeer& operator=(const BeastPeer&) = delete;

    std::string Url() const;
    bool Accepted() const { return accepted_; }
    // The client ended the connection with a close handshake.
    bool ClosedByClient() const { return closedByClient_; }
    std::vector<std::string> Received() const;

  private:
    struct Impl;
    void Run();

    Options options_;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> accepted_ = false;
    std::atomic<bool> closedByClient_ = false;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;
};

}  // namespace dh::test
