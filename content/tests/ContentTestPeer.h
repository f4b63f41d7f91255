#pragma once
// Test support for the content tests above the engine: the development update server over a
// folder, which can fail or cut off chosen answers and records every request it saw.
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "engine/content/tests/ContentTestSource.h"

namespace dh::test {

class ContentTestPeer {
  public:
    struct Seen {
        std::string path;
        std::string range;
        std::string query;  // "k=v&..." (parameters sorted by name)
    };

    // The development update server over `root`, with a fault hook in front of it.
    explicit ContentTestPeer(std::filesystem::path root) : root_(std::move(root)) {
        server_.ServeFolder("/", root_);
        server_.SetInterceptor([this](const devserver::Request& req) { return Intercept(req); });
        port_ = server_.Start("127.0.0.1", 0);
    }
    ~ContentTestPeer() { ReleaseStalls(); }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The next `count` requests whose path ends with `suffix` answer `status`.
    void FailNext(std::string suffix, int count, int status = 500) {
        std::lock_guard lock(mutex_);
        faults_[std::move(suffix)] = Fault{count, status, 0};
    }
    // The next request whose path ends with `suffix` sends `bytes` of the body, then drops.
    void CutNext(std::string suffix, size_t bytes) {
        std::lock_guard lock(mutex_);
        faults_[std::move(suffix)] = Fault{1, 0, bytes};
    }
    // The next request whose path ends with `suffix` sends `bytes` of the body, then holds the
    // connection open without sending more until ReleaseStalls (or the peer's end).
    void StallNext(std::string suffix, size_t bytes) {
        std::lock_guard lock(mutex_);
        faults_[std::move(suffix)] = Fault{1, 0, bytes, true};
    }
    // Lets every stalled answer drop its connection (and later stalls drop at once).
    void ReleaseStalls() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        server_.ReleaseHeld();
    }
    std::vector<Seen> Requests() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    size_t CountRequests(std::string_view suffix) const {
        size_t n = 0;
        for (const auto& s : Requests()) n += s.path.ends_with(suffix);
        return n;
    }

  private:
    struct Fault {
        int count;
        int status;
        size_t cutAfter;
        bool stall = false;
    };

    // Records the request; a fault answers it or cuts the served answer.
    devserver::Interception Intercept(const devserver::Request& req) {
        std::lock_guard lock(mutex_);
        std::string query;
        for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
        seen_.push_back({req.path, req.Header("Range"), query});
        for (auto& [suffix, f] : faults_) {
            if (f.count <= 0 || !req.path.ends_with(suffix)) continue;
            --f.count;
            if (f.status) return devserver::Interception::Status(f.status);
            return f.stall && !released_ ? devserver::Interception::HoldAfter(f.cutAfter)
                                         : devserver::Interception::DropAfter(f.cutAfter);
        }
        return devserver::Interception::Pass();
    }

    std::filesystem::path root_;
    // A connection per request: each download then spans a few frames, which the content
    // tests' progress checks observe.
    devserver::DevServer server_{devserver::ServerLimits{.keepAlive = false}};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::vector<Seen> seen_;
    bool released_ = false;
};

}  // namespace dh::test
