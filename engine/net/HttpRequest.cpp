/*
 * Builds HTTP requests, sets up their curl transfers and turns curl's callbacks into headers,
 * body, progress and a final result. Send applies the client's override and starts the transfer,
 * for which BeginTransfer fills in a Transfer. While the client polls, ReceiveHeader collects
 * header lines and WriteBody passes the body to memory or to the download file, a choice StartBody
 * makes at the first body byte. FinishTransfer or Abort then leads to Finish, which releases the
 * transfer before completing the request. Curl holds raw pointers to the request, so it must stay
 * alive, with its body unchanged, until its handle has left the multi.
 */
#include "engine/net/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>

#include "engine/net/DownloadWriter.h"
#include "engine/net/HttpClient.h"

namespace dh::engine {

// What one send needs from curl, released together. It lives on the heap, so errorBuffer keeps its
// address when BeginTransfer moves the pointer into transfer_.
struct HttpRequest::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpClient::HandlePool> pool;  // takes the handle back for a later request
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The download file, opened as the request is sent so that the first byte does not wait
    // for it; written once the body starts.
    std::unique_ptr<DownloadWriter::File> file;
    uint64_t fileOffset = 0;  // where the next body byte lands in the file
    bool bodyStarted = false;
    // Stays false for answers of 400 and above, whose body goes to memory even when a download
    // file is set.
    bool toFile = false;
    std::string writeError;  // set when the download file could not be written

    ~Transfer() {
        // Destroying the file closes it, which writes pending blocks and waits for the one the
        // writer has in hand.
        file.reset();  // before the handle goes back: the file is done with first
        if (headers) curl_slist_free_all(headers);
        // Give resets the handle, so it must already be out of the multi: Poll, Stop and the
        // client's destructor remove it first.
        if (easy) pool->Give(easy);
    }
};

namespace {

// Header names match without regard to case, so "content-type" equals "Content-Type". The casts
// matter because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Line ends are cut here too, since curl delivers each header line with its CR and LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Percent-encodes everything but the unreserved characters (RFC 3986).
std::string FormEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes above 127 give valid table indexes: the byte 0xC3 becomes %C3. A space
    // becomes %20, not a plus sign.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// 256 KiB, the size of four blocks of the download writer.
constexpr long kDownloadBufferBytes = 256L << 10;

// A header name or value may not carry line breaks (they would inject headers).
bool SafeHeaderText(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

// curl's callbacks, with access to the request they write to.
struct HttpCallbacks {
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        const size_t bytes = size * count;
        // Any count other than the one given makes curl end the transfer with a write error; that
        // is how a failed file write stops a download.
        return static_cast<HttpRequest*>(user)->WriteBody(data, bytes) ? bytes : 0;
    }
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        static_cast<HttpRequest*>(user)->ReceiveHeader(std::string_view(data, size * count));
        return size * count;
    }
};

const char* HttpResultName(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress:
            return "InProgress";
        case HttpResult::Success:
            return "Success";
        case HttpResult::ConnectionError:
            return "ConnectionError";
        case HttpResult::ProtocolError:
            return "ProtocolError";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

HttpRequest::HttpRequest(std::string method, std::string url) {
    info_.method = std::move(method);
    info_.url = std::move(url);
}

HttpRequest::~HttpRequest() = default;

HttpRequest::Ptr HttpRequest::Get(std::string url) {
    return Create("GET", std::move(url));
}

HttpRequest::Ptr HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    auto request = Create("POST", std::move(url));
    request->SetBody(std::move(body));
    request->SetHeader("Content-Type", std::move(contentType));
    return request;
}

HttpRequest::Ptr HttpRequest::PostForm(
    std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Once a field is added the body holds at least "=", so this test works even for an empty
        // name and value. The fields a = "1 2" and b = "x&y" give a=1%202&b=x%26y.
        if (!body.empty()) body.push_back('&');
        body += FormEscape(name) + "=" + FormEscape(value);
    }
    return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

HttpRequest::Ptr HttpRequest::Create(std::string method, std::string url) {
    // Owned by a shared pointer from the start, which shared_from_this in Send depends on.
    return Ptr(new HttpRequest(std::move(method), std::move(url)));
}

HttpRequest& HttpRequest::SetHeader(std::string name, std::string value) {
    auto& headers = info_.headers;
    // Removing earlier entries first leaves one header per name, whatever its case. An empty value
    // therefore only removes the header.
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [&](const auto& h) { return SameName(h.first, name); }),
                  headers.end());
    if (!value.empty()) headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpRequest& HttpRequest::SetBody(std::string bytes) {
    requestBody_ = std::move(bytes);
    return *this;
}

HttpRequest& HttpRequest::SetStallTimeout(float seconds) {
    // Zero, negative and NaN values all become 0, for which BeginTransfer sets no limit.
    stallTimeout_ = seconds > 0 ? seconds : 0;
    return *this;
}

HttpRequest& HttpRequest::SetTimeout(float seconds) {
    timeout_ = seconds > 0 ? seconds : 0;
    return *this;
}

HttpRequest& HttpRequest::SetDownloadFile(std::string path) {
    downloadFile_ = std::move(path);
    return *this;
}

HttpRequest& HttpRequest::SetResumeFrom(uint64_t offset) {
    resumeFrom_ = offset;
    return *this;
}

HttpRequest& HttpRequest::OnDownloadChunk(ChunkObserver observer) {
    chunkObserver_ = std::move(observer);
    return *this;
}

void HttpRequest::SetRequestOverride(Override hook) {
    HttpClient::Instance().SetRequestOverride(std::move(hook));
}

HttpRequest::Ptr HttpRequest::Send() {
    auto self = std::static_pointer_cast<HttpRequest>(shared_from_this());
    // A request is sent once; later calls return it unchanged.
    if (sent_) return self;
    sent_ = true;
    HttpClient& client = HttpClient::Instance();
    // Runs before BeginTransfer reads info_, so changes to the method, URL and headers take effect
    // in this send.
    if (Override hook = client.RequestOverride()) hook(info_);
    // May finish the request on the spot, for instance over an invalid header, so the caller can
    // get back one that is already done.
    client.Start(self);
    return self;
}

void HttpRequest::Abort() {
    if (!sent_ || IsDone()) return;
    // Stop takes the handle out of the multi first; Finish then destroys the transfer, which
    // resets that handle.
    HttpClient::Instance().Stop(*this);
    Finish(HttpResult::ConnectionError, 0, "aborted");
}

std::string HttpRequest::ResponseHeader(std::string_view name) const {
    // Searched from the back, so the last of several headers with the same name wins.
    for (auto it = responseHeaders_.rbegin(); it != responseHeaders_.rend(); ++it)
        if (SameName(it->first, name)) return it->second;
    return {};
}

float HttpRequest::DownloadProgress() const {
    // Done counts as complete whatever the result, so 1 does not mean success.
    if (IsDone()) return 1.0f;
    if (expectedBytes_ == 0) return 0.0f;
    // With 250 of 1000 bytes this is 0.25. A resumed download counts only the part being fetched:
    // from 600 of 1000, the expected size is 400.
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes_) /
                                             static_cast<double>(expectedBytes_)));
}

// Changes only the result and its text. Finish calls OnFinished before Complete, so a call made
// from there still decides the outcome that is reported.
void HttpRequest::Fail(HttpResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
}

// Returns the handle ready for the multi, or null after the request has already been finished with
// an error. On the early returns the local Transfer gives back its handle and header list.
void* HttpRequest::BeginTransfer() {
    auto t = std::make_unique<Transfer>();
    t->pool = HttpClient::Instance().Pool();
    t->easy = static_cast<CURL*>(t->pool->Take());
    if (!t->easy) {
        Finish(HttpResult::ConnectionError, 0, "cannot create a transfer");
        return nullptr;
    }
    for (const auto& [name, value] : info_.headers) {
        if (!SafeHeaderText(name) || !SafeHeaderText(value) || name.empty()) {
            Finish(HttpResult::ConnectionError, 0, "invalid header \"" + name + "\"");
            return nullptr;
        }
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    }
    // Bodies go out at once instead of waiting for "100 Continue".
    t->headers = curl_slist_append(t->headers, "Expect:");

    CURL* easy = t->easy;
    curl_easy_setopt(easy, CURLOPT_URL, info_.url.c_str());
    // The limit is set for redirects as well, so a redirect cannot lead to another scheme.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    // Checks the certificate chain; the value 2 below also requires the certificate to match the
    // host name.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "deckhand");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, HttpCallbacks::OnWrite);
    // A raw pointer: the client's active_ list keeps the request alive while curl may call back.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HttpCallbacks::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // Limits the whole transfer, rounded to the nearest millisecond: 2.5 seconds gives 2500.
    if (timeout_ > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ * 1000.0f + 0.5f));
    if (stallTimeout_ > 0) {
        // Below one byte a second for the whole period counts as stalled.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Curl takes whole seconds, so 2.2 becomes 3. Rounding up also keeps 0.3 from becoming 0,
        // which would switch the check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(stallTimeout_)));
    }
    // Downloads into a file are large: read them in large pieces (fewer reads and writes).
    if (!downloadFile_.empty()) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
    if (resumeFrom_ > 0) {
        // An open-ended range: "500-" asks for everything from byte 500 on.
        const std::string range = std::to_string(resumeFrom_) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // curl copies the text
    }

    // A body set on a GET or HEAD request is not sent. Other methods use curl's POST handling,
    // with only the method name replaced when it is not POST.
    if (info_.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (info_.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (info_.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, info_.method.c_str());
        // The explicit size lets the body contain zero bytes. Curl does not copy the data, so
        // requestBody_ must not change during the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(requestBody_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody_.data());
    }
    // Opened last, so a request refused above leaves no file behind. A failure to open shows only
    // when StartBody calls Begin.
    if (!downloadFile_.empty()) t->file = HttpClient::Instance().Writer()->Open(downloadFile_);
    transfer_ = std::move(t);
    return easy;
}

void* HttpRequest::EasyHandle() const {
    return transfer_ ? transfer_->easy : nullptr;
}

// A body larger than this is still received, only not reserved up front from its
// Content-Length (which the peer may overstate).
constexpr uint64_t kMaxReservedBody = 64ull << 20;

// Runs once, at the first body bytes, when the status is known. Until then an existing download
// file keeps its content, so an error answer does not destroy a partial download.
bool HttpRequest::StartBody() {
    Transfer& t = *transfer_;
    t.bodyStarted = true;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // Curl reports -1 for an unknown length; it is stored as 0, and DownloadProgress then stays at
    // 0 until the end.
    expectedBytes_ = length > 0 ? static_cast<uint64_t>(length) : 0;
    if (downloadFile_.empty() || code >= 400) {
        if (expectedBytes_ <= kMaxReservedBody) body_.reserve(body_.size() + expectedBytes_);
        return true;
    }
    // A 206 continues the partial file at the offset asked for; any other success replaces it.
    const uint64_t offset = resumeFrom_ > 0 && code == 206 ? resumeFrom_ : 0;
    if (!t.file->Begin(offset)) {
        t.writeError = "cannot write " + downloadFile_ + ": " + t.file->Error();
        return false;
    }
    t.fileOffset = offset;
    t.toFile = true;
    return true;
}

bool HttpRequest::WriteBody(const char* data, size_t size) {
    Transfer& t = *transfer_;
    if (!t.bodyStarted && !StartBody()) return false;
    // Counts what arrived, before it is known whether the file write succeeds.
    downloadedBytes_ += size;
    if (!t.toFile) {
        body_.append(data, size);
        return true;
    }
    if (!t.file->Write(data, size)) return false;  // a write failed: its error comes with the close
    // The observer gets each piece with its position in the file: resumed at 500, pieces of 100
    // bytes come at 500, 600 and so on. The bytes may still be waiting in a block, not yet in the
    // file.
    if (chunkObserver_) chunkObserver_(t.fileOffset, std::string_view(data, size));
    t.fileOffset += size;
    return true;
}

void HttpRequest::ReceiveHeader(std::string_view line) {
    line = Trim(line);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim answer): forget the previous headers.
        statusLine_ = std::string(line);
        responseHeaders_.clear();
        return;
    }
    // Splits at the first colon only, so a value may contain more. The blank line that ends the
    // headers has none and is ignored.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return;
    responseHeaders_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                  std::string(Trim(line.substr(colon + 1))));
}

void HttpRequest::FinishTransfer(int curlCode) {
    if (!transfer_) return;  // aborted by a callback of a request finished in the same poll
    Transfer& t = *transfer_;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (t.file) {
        // Closed before the result is judged, because a failure in a block still pending shows up
        // only here.
        const std::string error = t.file->Close();
        // A message from StartBody is kept, as it tells why the file could not be begun.
        if (!error.empty() && t.writeError.empty())
            t.writeError = "cannot write " + downloadFile_ + ": " + error;
        t.file.reset();
    }
    // Checked before curl's code, which would report only a general write error. Finish takes its
    // text by value, so the copy survives the destruction of the transfer that held it.
    if (!t.writeError.empty()) {
        Finish(HttpResult::ConnectionError, code, t.writeError);
    } else if (curlCode != CURLE_OK) {
        std::string text =
            t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        Finish(HttpResult::ConnectionError, code, std::move(text));
    } else if (code >= 400) {
        // The text is the server's status line, such as "HTTP/1.1 404 Not Found", or "HTTP 404"
        // when none was received.
        Finish(HttpResult::ProtocolError, code,
               statusLine_.empty() ? "HTTP " + std::to_string(code) : statusLine_);
    } else {
        Finish(HttpResult::Success, code, "");
    }
}

void HttpRequest::Finish(HttpResult result, int64_t code, std::string error) {
    // Released first, so the handle is back in the pool and can serve a request sent during
    // completion. It also makes a later FinishTransfer return at once.
    transfer_.reset();
    result_ = result;
    responseCode_ = code;
    error_ = std::move(error);
    // Runs on success only, with the result already set and before Complete.
    if (result_ == HttpResult::Success) OnFinished();
    Complete();
}

}  // namespace dh::engine
