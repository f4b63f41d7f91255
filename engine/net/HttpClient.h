#pragma once
// The engine's HTTP client, one of its services: one libcurl multi handle, driven without
// threads. Made in an engine, it polls in a before-update frame hook; tools without an engine
// call Poll() (or Wait()) themselves. Requests are sent, polled and completed on the main
// thread; completion callbacks run inside Poll(). Destroying the client (with its engine)
// drops the transfers still running, without completing them.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace dh::engine {

class Engine;
class Services;

class HttpClient {
  public:
    static HttpClient& Instance();
    ~HttpClient();

    // Advances every transfer without blocking and completes the finished requests.
    void Poll();
    // Waits up to `milliseconds` for network activity on the running transfers, then polls.
    // For tools and tests that have nothing else to do meanwhile.
    void Wait(int milliseconds);
    size_t ActiveCount() const { return active_.size(); }

    // The hook that may rewrite every request of this client as it is sent (empty: none).
    // Thread-safe.
    void SetRequestOverride(HttpRequest::Override hook);
    HttpRequest::Override RequestOverride() const;

  private:
    friend class HttpRequest;
    friend class Services;
    HttpClient();
    void Start(HttpRequest::Ptr request);
    void Stop(HttpRequest& request);

    void* multi_ = nullptr;  // CURLM*
    std::vector<HttpRequest::Ptr> active_;
    Engine* engine_ = nullptr;  // the engine whose frames poll us (null: none)
    int frameHook_ = 0;
    mutable std::mutex overrideMutex_;
    HttpRequest::Override override_;
};

}  // namespace dh::engine
