#pragma once
// The engine's HTTP client, one of its services: one libcurl multi handle, driven from the main
// thread (only download files are written on a thread, one kept by the client). Made in an engine,
// it polls in a before-update frame hook; tools without an engine call Poll() (or Wait())
// themselves. Requests are sent, polled and completed on the main thread; completion callbacks run
// inside Poll(). Destroying the client (with its engine) drops the transfers still running, without
// completing them, and closes its connections.
//
// Connections are kept alive in one cache for the whole client and reused by later requests to
// the same host; finished requests hand their curl handle back for the next one.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/net/DownloadWriter.h"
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
    // Idle curl handles for later requests. Shared with the requests in flight, which give their
    // handle back when they end, also after the client is gone.
    class HandlePool {
      public:
        ~HandlePool();
        void* Take();  // a handle without options set; null when none can be made
        void Give(void* easy);

      private:
        std::mutex mutex_;
        std::vector<void*> idle_;  // CURL*
    };

    HttpClient();
    const std::shared_ptr<HandlePool>& Pool() const { return pool_; }
    // The writer of the download files, started with the first of them.
    const std::shared_ptr<DownloadWriter>& Writer();
    void Start(HttpRequest::Ptr request);
    void Stop(HttpRequest& request);

    void* multi_ = nullptr;  // CURLM*
    std::shared_ptr<HandlePool> pool_ = std::make_shared<HandlePool>();
    std::shared_ptr<DownloadWriter> writer_;  // kept by the files being written, too
    std::vector<HttpRequest::Ptr> active_;
    Engine* engine_ = nullptr;  // the engine whose frames poll us (null: none)
    int frameHook_ = 0;
    mutable std::mutex overrideMutex_;
    HttpRequest::Override override_;
};

}  // namespace dh::engine
