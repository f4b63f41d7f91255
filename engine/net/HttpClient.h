#pragma once
// The process-wide HTTP client: one libcurl multi handle, driven without threads. Every engine
// that sends a request gets a before-update frame hook that calls Poll(); tools without an
// engine call Poll() (or Wait()) themselves. Requests are sent, polled and completed on the
// main thread; completion callbacks run inside Poll().
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace dh::engine {

class HttpClient {
  public:
    static HttpClient& Instance();

    // Advances every transfer without blocking and completes the finished requests.
    void Poll();
    // Waits up to `milliseconds` for network activity on the running transfers, then polls.
    // For tools and tests that have nothing else to do meanwhile.
    void Wait(int milliseconds);
    size_t ActiveCount() const { return active_.size(); }

  private:
    friend class HttpRequest;
    HttpClient();
    ~HttpClient();
    void Start(HttpRequest::Ptr request);
    void Stop(HttpRequest& request);
    void EnsureFrameHook();

    void* multi_ = nullptr;  // CURLM*
    std::vector<HttpRequest::Ptr> active_;
    uint64_t hookedEngine_ = 0;  // generation of the engine that has our frame hook
};

}  // namespace dh::engine
