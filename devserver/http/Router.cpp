/*
 * Chooses the answer to a complete request. Dispatch() first refuses unknown methods and malformed
 * ranges, then asks the interceptor, and only without an answer from it goes on to Routed(), which
 * tries the upgrade routes before the ordinary ones. The tables are searched in the order of
 * registration and the first match wins. Answers may point into these tables, so no route may be
 * added once requests are being served.
 */
#include "devserver/http/Router.h"

#include <array>
#include <exception>
#include <string_view>

#include "devserver/update/ByteRange.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

// The comparison is exact, since HTTP methods are case-sensitive: "get" is unknown and Dispatch()
// answers it with 400.
bool IsKnownMethod(const std::string& method) {
    static constexpr std::array<std::string_view, 9> kMethods = {
        "GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "CONNECT", "TRACE"};
    for (std::string_view known : kMethods)
        if (method == known) return true;
    return false;
}

// Whether a comma-separated header value lists `token` (any case).
bool ListsToken(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const size_t comma = value.find(',');
        std::string_view item = value.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (EqualsIgnoringCase(item, token)) return true;
        // Needed to end the loop: npos + 1 wraps to 0, and removing nothing would examine the last
        // item forever.
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

Answer StatusAnswer(int status) {
    Answer answer;
    answer.response.status = status;
    return answer;
}

}  // namespace

bool IsWebSocketUpgrade(const Request& request) {
    return request.method == "GET" && ListsToken(request.Header("Connection"), "upgrade") &&
           ListsToken(request.Header("Upgrade"), "websocket");
}

void Router::Get(std::string path, Handler handler) {
    routes_.push_back({"GET", std::move(path), false, kDefaultBodyLimit, std::move(handler)});
}

void Router::GetUnder(std::string prefix, Handler handler) {
    routes_.push_back({"GET", std::move(prefix), true, kDefaultBodyLimit, std::move(handler)});
}

void Router::Post(std::string path, Handler handler, size_t bodyLimit) {
    routes_.push_back({"POST", std::move(path), false, bodyLimit, std::move(handler)});
}

void Router::Upgrade(std::string path, UpgradeHandler handler) {
    upgrades_.push_back({std::move(path), std::move(handler)});
}

const Router::Route* Router::Find(const std::string& method, const std::string& path) const {
    // HEAD is looked up as GET, so the GET handler runs and sets the length; Dispatch() then marks
    // the answer as head only.
    const std::string_view wanted =
        method == "HEAD" ? std::string_view("GET") : std::string_view(method);
    // A short prefix registered early hides longer prefixes and exact paths added after it.
    for (const Route& route : routes_) {
        if (route.method != wanted) continue;
        if (route.prefix ? path.starts_with(route.path) : path == route.path) return &route;
    }
    return nullptr;
}

const Router::UpgradeRoute* Router::FindUpgrade(const std::string& path) const {
    for (const UpgradeRoute& route : upgrades_)
        if (route.path == path) return &route;
    return nullptr;
}

// Uses the same lookup as Routed(), so HEAD gets the limit of the GET route. A request without an
// ordinary route, upgrade paths included, gets the default.
size_t Router::BodyLimit(const std::string& method, const std::string& path) const {
    const Route* route = Find(method, path);
    return route ? route->bodyLimit : kDefaultBodyLimit;
}

Answer Router::Dispatch(Request& request) const {
    if (!IsKnownMethod(request.method)) return StatusAnswer(400);
    // A Range header that is not a list of byte ranges is refused whatever the route.
    if (request.HasHeader("Range") && !IsWellFormedRangeHeader(request.Header("Range")))
        return StatusAnswer(416);
    // The interceptor runs only for requests that passed both checks above.
    Interception interception = interceptor_ ? interceptor_(request) : Interception::Pass();
    Answer answer;
    if (interception.answer)
        answer.response = std::move(*interception.answer);
    else
        answer = Routed(request);
    // Set after either source has answered, so HEAD and the cut apply to an interceptor's answer
    // as much as to a route's.
    answer.headOnly = request.method == "HEAD";
    answer.cutAfter = interception.cutAfter;
    answer.hold = interception.hold;
    return answer;
}

Answer Router::Routed(Request& request) const {
    // An upgrade path is settled here whatever the method, so an ordinary route with the same path
    // is not reached.
    if (const UpgradeRoute* upgrade = FindUpgrade(request.path)) {
        if (IsWebSocketUpgrade(request)) {
            Answer answer;
            // Points at the handler inside upgrades_, which is why that vector must not change
            // while answers are in use.
            answer.takeover = &upgrade->handler;
            return answer;
        }
        Answer refused = StatusAnswer(426);
        refused.response.SetHeader("Upgrade", "websocket");
        return refused;
    }
    const Route* route = Find(request.method, request.path);
    if (!route) return StatusAnswer(404);
    request.subPath = route->prefix ? request.path.substr(route->path.size()) : std::string();
    Answer answer;
    try {
        route->handler(request, answer.response);
    } catch (const std::exception& e) {
        engine::Log::Error("DevServer: " + request.method + " " + request.path +
                           " failed: " + e.what());
        // Replaces the whole answer, so nothing the handler had set before it threw is sent.
        answer = StatusAnswer(500);
    }
    return answer;
}

}  // namespace dh::devserver
