/*
 * Ties a Router and a Listener together behind one start and stop interface. Routes and TLS are
 * set up first, then Start binds and records the address that BaseUrl reports. The network work is
 * left to the listener.
 */
#include "devserver/DevServer.h"

#include "devserver/http/Listener.h"
#include "devserver/http/ServerTls.h"
#include "devserver/update/StaticSite.h"
#include "engine/core/Log.h"

namespace dh::devserver {

// Members are built in declaration order, so limits_ and router_ exist before the listener
// receives them, and they outlive it.
DevServer::DevServer(ServerLimits limits)
    : limits_(limits), listener_(std::make_unique<Listener>(router_, limits_)) {}

DevServer::~DevServer() {
    Stop();
}

void DevServer::ServeFolder(std::string urlPrefix, const std::filesystem::path& folder) {
    StaticSite(folder).Mount(router_, std::move(urlPrefix));
}

void DevServer::ReleaseHeld() {
    listener_->ReleaseHeld();
}

bool DevServer::UseTls(const std::filesystem::path& certChain, const std::filesystem::path& key) {
    std::string error;
    auto context = MakeServerTls(certChain, key, error);
    if (!context) {
        engine::Log::Error("DevServer: " + error);
        return false;
    }
    listener_->UseTls(std::move(context));
    tls_ = true;
    return true;
}

// A second call while running ignores its arguments and returns the current port. A failed bind
// leaves the state unchanged.
int DevServer::Start(const std::string& host, int port) {
    if (running_) return port_;
    std::string error;
    const int bound = listener_->Start(host, port, error);
    if (bound < 0) {
        engine::Log::Error("DevServer: cannot listen on " + host + ":" + std::to_string(port));
        engine::Log::Info("DevServer: " + error);
        return -1;
    }
    host_ = host;
    // Stores the bound port, since asking for 0 picks a free one.
    port_ = bound;
    running_ = true;
    return port_;
}

void DevServer::Stop() {
    if (!running_) return;
    listener_->Stop();
    running_ = false;
}

std::string DevServer::BaseUrl() const {
    return (tls_ ? "https://" : "http://") + host_ + ":" + std::to_string(port_) + "/";
}

}  // namespace dh::devserver
