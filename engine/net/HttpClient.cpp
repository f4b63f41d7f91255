/*
 * Runs requests through one curl multi handle and recycles their easy handles. Start asks the
 * request to set up its handle, adds it to the multi and keeps the request in active_; Poll moves
 * data, takes finished requests out and hands each its curl result. A handle must leave the multi
 * before its request's transfer is destroyed, because that resets the handle for reuse. Only the
 * override and the handle pool are locked.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh::engine {

namespace {

// Idle handles kept for reuse, and idle connections kept alive.
constexpr size_t kIdleHandles = 16;
constexpr long kIdleConnections = 16;

CURLM* NewMulti() {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kIdleConnections);
    return multi;
}

}  // namespace

HttpClient::HandlePool::~HandlePool() {
    // Runs when the last holder lets go, which may be a request that outlived the client.
    for (void* easy : idle_) curl_easy_cleanup(static_cast<CURL*>(easy));
}

void* HttpClient::HandlePool::Take() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            void* easy = idle_.back();
            idle_.pop_back();
            return easy;
        }
    }
    return curl_easy_init();
}

void HttpClient::HandlePool::Give(void* easy) {
    auto* handle = static_cast<CURL*>(easy);
    curl_easy_reset(handle);  // nothing of the last request carries over but its connection
    std::lock_guard lock(mutex_);
    // Up to 16 idle handles are kept; one more is freed instead.
    if (idle_.size() < kIdleHandles) {
        idle_.push_back(handle);
        return;
    }
    curl_easy_cleanup(handle);
}

HttpClient& HttpClient::Instance() {
    return Services::Current().Get<HttpClient>();
}

HttpClient::HttpClient() {
    static std::once_flag curlReady;  // libcurl's set-up, once per process
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = NewMulti();
    if (Engine::HasCurrent()) {
        engine_ = &Engine::Current();
        frameHook_ = engine_->AddFrameHook(FrameHook::BeforeUpdate, [this] { Poll(); });
    }
}

HttpClient::~HttpClient() {
    // The hook captures this, so it has to go before the members it polls.
    if (engine_) engine_->RemoveFrameHook(frameHook_);
    for (auto& request : active_)
        if (void* easy = request->EasyHandle()) curl_multi_remove_handle(multi_, easy);
    // Dropping the requests may return handles to pool_, which is still alive here.
    active_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::SetRequestOverride(HttpRequest::Override hook) {
    std::lock_guard lock(overrideMutex_);
    override_ = std::move(hook);
}

HttpRequest::Override HttpClient::RequestOverride() const {
    std::lock_guard lock(overrideMutex_);
    // Returns a copy, so the hook runs outside the lock and may itself replace the override.
    return override_;
}

const std::shared_ptr<DownloadWriter>& HttpClient::Writer() {
    if (!writer_) writer_ = std::make_shared<DownloadWriter>();
    return writer_;
}

void HttpClient::Start(HttpRequest::Ptr request) {
    void* easy = request->BeginTransfer();
    if (!easy) return;  // already completed with the error
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        request->Finish(HttpResult::ConnectionError, 0, "cannot start the transfer");
        return;
    }
    active_.push_back(std::move(request));
    // This also completes other requests that are done, so their callbacks can run inside Send.
    Poll();  // starts connecting at once
}

void HttpClient::Stop(HttpRequest& request) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const auto& r) { return r.get() == &request; });
    // Not found when Poll has already taken the request out to finish it; there is nothing left to
    // detach.
    if (it == active_.end()) return;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), request.EasyHandle());
    active_.erase(it);
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    // Completion callbacks may send new requests, so finish the done ones after reading all.
    std::vector<std::pair<HttpRequest::Ptr, CURLcode>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied first, because removing the handle invalidates the message.
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](const auto& r) { return r->EasyHandle() == easy; });
        if (it == active_.end()) continue;
        finished.emplace_back(std::move(*it), code);
        active_.erase(it);
    }
    // The list is local and owns its requests, so a callback may start, stop or poll without
    // disturbing this loop.
    for (auto& [request, code] : finished) request->FinishTransfer(code);
}

void HttpClient::Wait(int milliseconds) {
    if (active_.empty()) return;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, nullptr);
    Poll();
}

}  // namespace dh::engine
