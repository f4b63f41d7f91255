#include "devserver/DevServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include "devserver/update/StaticSite.h"
#include "engine/core/Log.h"

namespace dh::devserver {

DevServer::DevServer() : http_(std::make_unique<httplib::Server>()) {
    // One request per connection: an idle kept-alive connection would hold a worker for the
    // whole keep-alive time and make Stop() wait for it.
    http_->set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Connection", "close");
    });
    // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a
    // second server bind a port that is already being served.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

DevServer::~DevServer() {
    Stop();
}

void DevServer::ServeFolder(std::string urlPrefix, const std::filesystem::path& folder) {
    StaticSite(folder).Mount(*http_, std::move(urlPrefix));
}

int DevServer::Start(const std::string& host, int port) {
    if (running_) return port_;
    const int bound = port == 0 ? http_->bind_to_any_port(host.c_str())
                                : (http_->bind_to_port(host.c_str(), port) ? port : -1);
    if (bound < 0) {
        engine::Log::Error("DevServer: cannot listen on " + host + ":" + std::to_string(port));
        return -1;
    }
    host_ = host;
    port_ = bound;
    running_ = true;
    listenerDone_ = false;
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listenerDone_ = true;
    });
    // stop() only takes effect once the accept loop runs.
    while (!http_->is_running() && !listenerDone_) std::this_thread::yield();
    return port_;
}

void DevServer::Stop() {
    if (!running_) return;
    http_->stop();
    if (thread_.joinable()) thread_.join();
    running_ = false;
}

std::string DevServer::BaseUrl() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

}  // namespace dh::devserver
