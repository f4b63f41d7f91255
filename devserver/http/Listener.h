#pragma once
// The server's network side: one I/O context run by one background thread, the accepting
// socket, the per-address cap and every open connection, over plain TCP or (with a TLS
// context) TLS only. Stop() ends all of it at once.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <thread>

#include "devserver/http/ConnectionTable.h"
#include "devserver/http/Router.h"
#include "devserver/http/ServerLimits.h"

namespace dh::devserver {

class Listener {
  public:
    Listener(const Router& router, const ServerLimits& limits);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Every connection speaks TLS with this context from now on (before Start()).
    void UseTls(std::shared_ptr<boost::asio::ssl::context> tls) { tls_ = std::move(tls); }
    // Binds (address reuse only, never a port another server holds) and starts the thread;
    // the bound port, or -1 with `error`.
    int Start(const std::string& host, int port, std::string& error);
    // Closes the listening socket and every connection, and ends the thread; at once,
    // whatever the clients are doing.
    void Stop();
    // Every held answer drops its connection (from any thread, but not during Stop()).
    void ReleaseHeld();

  private:
    void Accept();
    void OnAccept(const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket);
    static void RefuseOverCap(boost::asio::ip::tcp::socket& socket, const std::string& address);
    std::shared_ptr<Connection> MakeConnection(boost::asio::ip::tcp::socket socket,
                                               const std::string& address);

    const Router& router_;
    const ServerLimits& limits_;
    std::shared_ptr<boost::asio::ssl::context> tls_;  // outlives the connections' streams
    ConnectionTable table_;  // outlives the I/O context, whose handlers own the connections
    std::unique_ptr<boost::asio::io_context> io_;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
    std::unique_ptr<boost::asio::steady_timer> retry_;
    std::thread thread_;
};

}  // namespace dh::devserver
