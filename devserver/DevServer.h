#pragma once
// The local development server: one asynchronous HTTP server on one background thread, to
// which the update server (static folders) and the other local services add their routes.
// It keeps connections alive (pipelined requests answered in order), bounds every client in
// time and size (ServerLimits, body limits per route), caps the connections of each client
// address, and stops at once whatever the clients do.
//
//   DevServer server;
//   server.ServeFolder("/", dir);
//   int port = server.Start("127.0.0.1", 0);  // 0 picks a free port
//   ...
//   server.Stop();
#include <filesystem>
#include <memory>
#include <string>

#include "devserver/http/Router.h"
#include "devserver/http/ServerLimits.h"

namespace dh::devserver {

class Listener;

class DevServer {
  public:
    explicit DevServer(ServerLimits limits = {});
    ~DevServer();  // stops the server
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Serves the folder's files under the URL prefix ("/" or "/update/"). Call before Start().
    void ServeFolder(std::string urlPrefix, const std::filesystem::path& folder);
    // The routes, for other services to add theirs (before Start()).
    Router& Routes() { return router_; }
    // Sees every request before the routes (before Start()): test peers record requests and
    // inject faults with it.
    void SetInterceptor(Interceptor interceptor) { router_.SetInterceptor(std::move(interceptor)); }
    // Every connection held by an interception drops now (from any thread, while running).
    void ReleaseHeld();

    // Speaks TLS only (https://, wss://) with the PEM certificate chain and key; false (and
    // logs an error naming the file) when they cannot be used. Call before Start().
    bool UseTls(const std::filesystem::path& certChain, const std::filesystem::path& key);
    bool Tls() const { return tls_; }

    // Binds and starts serving on a background thread; returns the port, or -1 (and logs an
    // error) when the address cannot be bound.
    int Start(const std::string& host, int port);
    // Closes every connection and ends the server thread, at once; safe to call twice.
    void Stop();
    bool IsRunning() const { return running_; }
    int Port() const { return port_; }
    // "http://HOST:PORT/" (https:// with TLS) once started.
    std::string BaseUrl() const;
    const ServerLimits& Limits() const { return limits_; }

  private:
    ServerLimits limits_;
    Router router_;
    std::unique_ptr<Listener> listener_;
    std::string host_;
    int port_ = -1;
    bool running_ = false;
    bool tls_ = false;
};

}  // namespace dh::devserver
