#pragma once
// One HTTP request, sent through the engine's HttpClient and completed between frames.
// Build it, Send() it, then await it in a routine (`co_await request;`) or subscribe with
// OnCompleted. Nothing blocks the main thread: transfers advance in the client's per-frame
// poll. TLS certificates and host names are verified; only http and https are allowed, also
// on redirects.
//
//   auto request = HttpRequest::Get(url)->SetTimeout(5).Send();
//   co_await request;
//   if (request->Result() == HttpResult::Success) Use(request->Body());
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace dh::engine {

enum class HttpResult {
    InProgress,       // not sent yet or not finished
    Success,          // an answer with a status below 400
    ConnectionError,  // no answer: refused, unresolved, timed out, TLS failure, aborted
    ProtocolError     // an answer with status 400 or above (or an unusable answer)
};

const char* HttpResultName(HttpResult result);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What the request override sees and may rewrite for each request as it is sent.
struct RequestInfo {
    std::string method;
    std::string url;
    HttpHeaders headers;  // in the order they were set; names as given
};

class HttpRequest : public AsyncOperation {
  public:
    using Ptr = std::shared_ptr<HttpRequest>;
    using Override = std::function<void(RequestInfo&)>;
    // Hears each piece of the body as it is handed to the download file, in order, with the file
    // offset it lands at (0 when the file is rewritten from the start).
    using ChunkObserver = std::function<void(uint64_t offset, std::string_view bytes)>;

    static Ptr Get(std::string url);
    static Ptr Post(std::string url, std::string body, std::string contentType);
    // application/x-www-form-urlencoded body of the fields, in order.
    static Ptr PostForm(std::string url,
                        const std::vector<std::pair<std::string, std::string>>& fields);
    static Ptr Create(std::string method, std::string url);
    ~HttpRequest() override;

    // --- building (before Send)
    // Replaces a header of the same name (case-insensitive); an empty value removes it.
    HttpRequest& SetHeader(std::string name, std::string value);
    HttpRequest& SetBody(std::string bytes);
    // Whole-transfer limit in real seconds; 0 (the default) waits forever.
    HttpRequest& SetTimeout(float seconds);
    // Fails the request when no byte arrives for this many real seconds (rounded up to whole
    // seconds), whether the peer never answers or stops halfway; 0 (the default): no limit.
    HttpRequest& SetStallTimeout(float seconds);
    // Streams the answer's body into this file instead of Body() (written on the client's writer
    // thread, so that receiving never waits for the disk). The file is opened (made when
    // missing) as the request is sent; a file made then and never written is removed again.
    // With SetResumeFrom the body is written from that offset on when the server answers 206;
    // a 200 answer rewrites the file from the start. Error answers (>= 400) go to Body(), never
    // into the file.
    HttpRequest& SetDownloadFile(std::string path);
    // Asks for the body from this byte offset on ("Range: bytes=N-").
    HttpRequest& SetResumeFrom(uint64_t offset);
    // Hears every piece of the body written to the download file (see ChunkObserver).
    HttpRequest& OnDownloadChunk(ChunkObserver observer);

    // Hands the request to the client (once). The request override runs here.
    Ptr Send();
    // Stops a running request; it completes at once as a connection error "aborted".
    void Abort();

    // --- results
    bool IsSent() const { return sent_; }
    HttpResult Result() const { return result_; }
    int64_t ResponseCode() const { return responseCode_; }
    // Empty on success; the transport's text for connection errors, the status line
    // ("HTTP/1.1 404 Not Found") for protocol errors.
    const std::string& Error() const { return error_; }
    const std::string& Body() const { return body_; }
    // Last value of the header in the final answer (case-insensitive); empty when absent.
    std::string ResponseHeader(std::string_view name) const;
    const HttpHeaders& ResponseHeaders() const { return responseHeaders_; }
    // Bytes received / the answer's Content-Length; 0 while unknown, 1 when done.
    float DownloadProgress() const;
    uint64_t DownloadedBytes() const { return downloadedBytes_; }
    float Progress() const override { return DownloadProgress(); }
    // The URL as sent (after the override).
    const std::string& Url() const { return info_.url; }
    const std::string& Method() const { return info_.method; }
    const std::string& DownloadFile() const { return downloadFile_; }

    // A hook that may rewrite every request as it is sent (empty: none); kept by the current
    // engine's HttpClient, so a new engine starts without one.
    static void SetRequestOverride(Override hook);

  protected:
    HttpRequest(std::string method, std::string url);
    // Runs once the answer is in, before completion callbacks; may turn a success into an error.
    virtual void OnFinished() {}
    void Fail(HttpResult result, std::string error);

  private:
    friend class HttpClient;
    friend struct HttpCallbacks;
    struct Transfer;  // the curl handle and what it writes to, while in flight
    // Makes the curl handle for this request (null and the request failed when it cannot).
    void* BeginTransfer();
    void* EasyHandle() const;
    // Called by the client's write and header callbacks.
    bool WriteBody(const char* data, size_t size);
    bool StartBody();
    void ReceiveHeader(std::string_view line);
    // Turns the transfer's outcome (a CURLcode) into the result and completes the request.
    void FinishTransfer(int curlCode);
    void Finish(HttpResult result, int64_t code, std::string error);

    RequestInfo info_;
    std::string requestBody_;
    std::string body_;  // the answer's body
    float timeout_ = 0;
    float stallTimeout_ = 0;
    std::string downloadFile_;
    uint64_t resumeFrom_ = 0;
    ChunkObserver chunkObserver_;
    bool sent_ = false;

    HttpResult result_ = HttpResult::InProgress;
    int64_t responseCode_ = 0;
    std::string error_;
    std::string statusLine_;
    HttpHeaders responseHeaders_;
    uint64_t downloadedBytes_ = 0;
    uint64_t expectedBytes_ = 0;
    std::unique_ptr<Transfer> transfer_;
};

}  // namespace dh::engine
