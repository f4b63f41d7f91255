#pragma once
// The routes of one server: handlers by method and path (exact or below a prefix), the body
// limit of each, WebSocket upgrade routes that take the connection over, and an interceptor
// that sees every request first. Routes are added before the server starts; answering only
// reads them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devserver/http/Interception.h"
#include "devserver/http/Request.h"
#include "devserver/http/Response.h"

namespace dh::devserver {

struct UpgradedConnection;

using Handler = std::function<void(const Request&, Response&)>;
using Interceptor = std::function<Interception(const Request&)>;
// Takes over the connection of a WebSocket upgrade request (the handshake is its own).
using UpgradeHandler = std::function<void(UpgradedConnection)>;

// Bodies above this are refused with 413 unless a route allows more.
inline constexpr size_t kDefaultBodyLimit = 64 * 1024;

// What the server sends for one request.
struct Answer {
    Response response;
    bool headOnly = false;                     // HEAD: the head alone, with the body's length
    std::optional<uint64_t> cutAfter;          // body bytes sent before the connection drops
    bool hold = false;                         // at the cut, hold the connection until released
    const UpgradeHandler* takeover = nullptr;  // an upgrade route takes the connection
};

class Router {
  public:
    // Answers GET (and HEAD) of exactly `path`.
    void Get(std::string path, Handler handler);
    // Answers GET (and HEAD) of every path that starts with `prefix`; the request's subPath
    // holds the rest.
    void GetUnder(std::string prefix, Handler handler);
    void Post(std::string path, Handler handler, size_t bodyLimit = kDefaultBodyLimit);
    // Hands WebSocket upgrade requests for `path` to the handler; anything else there is
    // answered 426.
    void Upgrade(std::string path, UpgradeHandler handler);
    // Sees every complete request before the routes (one interceptor per server).
    void SetInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }

    // The largest body accepted for a request with this method and path.
    size_t BodyLimit(const std::string& method, const std::string& path) const;
    // The answer to a complete request: the interceptor's, else the route's, else 404.
    Answer Dispatch(Request& request) const;

  private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix = false;
        size_t bodyLimit = kDefaultBodyLimit;
        Handler handler;
    };
    struct UpgradeRoute {
        std::string path;
        UpgradeHandler handler;
    };

    const Route* Find(const std::string& method, const std::string& path) const;
    const UpgradeRoute* FindUpgrade(const std::string& path) const;
    Answer Routed(Request& request) const;

    std::vector<Route> routes_;
    std::vector<UpgradeRoute> upgrades_;
    Interceptor interceptor_;
};

// A WebSocket upgrade request: GET with "Connection: upgrade" and "Upgrade: websocket".
bool IsWebSocketUpgrade(const Request& request);

}  // namespace dh::devserver
