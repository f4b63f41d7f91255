#pragma once
// The local development server: one HTTP server on its own threads, to which the update
// server (static folders) and the other local services add their routes.
//
//   DevServer server;
//   server.ServeFolder("/", dir);
//   int port = server.Start("127.0.0.1", 0);  // 0 picks a free port
//   ...
//   server.Stop();
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace dh::devserver {

class DevServer {
  public:
    DevServer();
    ~DevServer();  // stops the server
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Serves the folder's files under the URL prefix ("/" or "/update/"). Call before Start().
    void ServeFolder(std::string urlPrefix, const std::filesystem::path& folder);
    // The underlying server, for other services to add routes (before Start()). Its
    // post-routing handler is taken (it closes each connection after its answer).
    httplib::Server& Http() { return *http_; }

    // Binds and starts serving on a background thread; returns the port, or -1 (and logs an
    // error) when the address cannot be bound.
    int Start(const std::string& host, int port);
    // Stops serving and waits for the server thread; safe to call twice.
    void Stop();
    bool IsRunning() const { return running_; }
    int Port() const { return port_; }
    // "http://HOST:PORT/" once started.
    std::string BaseUrl() const;

  private:
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::string host_;
    int port_ = -1;
    bool running_ = false;
    std::atomic<bool> listenerDone_{false};
};

}  // namespace dh::devserver
