#pragma once
// Test support for the content tests above the engine: the development update server over a
// folder, which can fail or cut off chosen answers and records every request it saw.
#include <httplib.h>

#include <condition_variable>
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
        server_.Http().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return Intercept(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
        });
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
    // Lets every stalled answer drop its connection.
    void ReleaseStalls() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        releasedChanged_.notify_all();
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

    // Records the request; true when a fault answered it.
    bool Intercept(const httplib::Request& req, httplib::Response& res) {
        std::optional<Fault> fault;
        {
            std::lock_guard lock(mutex_);
            std::string query;
            for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            seen_.push_back({req.path, req.get_header_value("Range"), query});
            for (auto& [suffix, f] : faults_)
                if (f.count > 0 && req.path.ends_with(suffix)) {
                    --f.count;
                    fault = f;
                    break;
                }
        }
        if (!fault) return false;
        if (fault->status) {
            res.status = fault->status;
            return true;
        }
        auto body = std::make_shared<std::string>(ReadBytes(root_ / req.path.substr(1)));
        size_t cut = std::min(fault->cutAfter, body->size());
        const bool stall = fault->stall;
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [this, body, cut, stall](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < cut) {
                                         sink.write(body->data() + offset, cut - offset);
                                         return true;
                                     }
                                     if (stall) {
                                         std::unique_lock lock(mutex_);
                                         releasedChanged_.wait(lock, [this] { return released_; });
                                     }
                                     return false;  // drop the connection
                                 });
        return true;
    }

    std::filesystem::path root_;
    devserver::DevServer server_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::vector<Seen> seen_;
    bool released_ = false;
    std::condition_variable releasedChanged_;
};

}  // namespace dh::test
