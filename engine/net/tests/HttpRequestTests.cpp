// Web requests against a test peer started by each test (cpp-httplib on loopback) and raw
// sockets for the peers that refuse or never answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/TextureDownload.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;

namespace {

// The i / 4096 term shifts the sequence by one in each 4 KiB block: byte 0 is 0, byte 4096 is 1.
// With i * 7 alone the data would repeat every 256 bytes, and a block lost or swapped in transfer
// could go unnoticed. The whole pattern repeats after 1 MiB.
std::string Pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return data;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of throwing. Binary mode keeps the bytes as they are on disk.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PNG of w x h whose top-left pixel is red and the rest blue.
std::string MakePng(int w, int h) {
    // The buffer starts zeroed, so green stays 0 without being written below.
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
        p[0] = i == 0 ? 255 : 0;
        p[2] = i == 0 ? 0 : 255;
        p[3] = 255;
    }
    std::string png;
    // The writer hands its output to the callback, which appends to `png` through the context
    // pointer. The last argument is the row stride in bytes, w * 4 because the rows are packed.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data),
                                                   static_cast<size_t>(size));
        },
        &png, w, h, 4, rgba.data(), w * 4);
    return png;
}

// A loopback HTTP peer with the routes the tests need.
class Peer {
  public:
    static constexpr size_t kBig = 8 * 1024 * 1024;
    // Half of this is 1 MiB, exactly 16 chunks of 64 KiB, so the first part of /slow ends on a
    // chunk boundary.
    static constexpr size_t kSlow = 2 * 1024 * 1024;

    // The routes are registered before the server thread starts, and the constructor returns once
    // the server runs, so a test can send at once. Handlers capture `this`, so a Peer must stay
    // where it was built.
    Peer() : big_(Pattern(kBig)) {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hello world", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request& req, httplib::Response& res) {
            const_cast<httplib::Request&>(req).ranges.clear();  // the library would slice the page
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Ignores Range on purpose: a server that always sends the whole body.
        server_.Get("/big", [this](const httplib::Request& req, httplib::Response& res) {
            // With the ranges cleared the library answers 200 with the whole body even when the
            // client asked for a part. The resume tests depend on this.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.set_content(big_, "application/octet-stream");
        });
        server_.Get("/png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(MakePng(2, 3), "image/png");
        });
        // Sends half of the body, then waits for Release().
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // The library calls the provider again and again with the offset reached so far and
            // the length still to send, until kSlow bytes have gone out.
            res.set_content_provider(
                kSlow, "application/octet-stream",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    // From 1 MiB on the handler thread blocks here. Once released the flag stays
                    // set, so the calls for the rest of the second half pass straight through.
                    if (offset >= kSlow / 2) {
                        std::unique_lock lock(mutex_);
                        released_.wait(lock, [this] { return release_; });
                    }
                    const std::string chunk(std::min<size_t>(length, 64 * 1024), 's');
                    // The second bound keeps a write from crossing the halfway mark: ten bytes
                    // before it, at most ten are sent. Otherwise the client could receive more
                    // than half before Release().
                    return sink.write(chunk.data(),
                                      std::min(chunk.size(), kSlow / 2 - offset % (kSlow / 2)));
                });
        });
        // Answers with the method, Content-Type, X-Custom and body, each on its own line, then the
        // parameters. A header that was not sent leaves an empty line, so a bare GET gives
        // "GET\n\n\n\n".
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            std::string text = req.method + "\n" + req.get_header_value("Content-Type") + "\n" +
                               req.get_header_value("X-Custom") + "\n" + req.body + "\n";
            // The parameters come from the query or from a form body after the server decoded
            // them, and the multimap yields them sorted by name.
            for (const auto& [name, value] : req.params) text += name + "=" + value + ";";
            res.set_content(text, "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Put("/echo", echo);
        // The client's port, as the server sees it.
        server_.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        // One request per connection (unless asked to keep it), so that stopping never waits
        // for an idle client.
        server_.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            if (!req.has_param("keep")) res.set_header("Connection", "close");
        });
        // Binding comes before the thread starts, so port_ is set before anything can call Url(),
        // and from then on it is only read.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // The order matters: a /slow handler may still be waiting on the condition variable, and the
    // server thread cannot finish while it does. Release() frees it, stop() ends the listening
    // loop, and join() then returns before the members go away.
    ~Peer() {
        Release();
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The flag is set under the lock so that a handler between its check and its wait cannot miss
    // the wake-up. Calling it again is harmless, as happens when a test releases and the
    // destructor follows.
    void Release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    const std::string& Big() const { return big_; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Unchanged after construction, so handler threads and the test read it without a lock.
    std::string big_;
    std::mutex mutex_;
    std::condition_variable released_;
    // Guarded by mutex_ and not reset: after the first Release() later /slow requests run through
    // without a pause.
    bool release_ = false;
};

// A socket that listens but never accepts: connections complete and then nothing is said.
class SilentPeer {
  public:
    // The port in `addr` stays 0, so the kernel picks a free one.
    SilentPeer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The kernel completes the handshake for connections waiting in this backlog, which is why
        // a client connects although accept() is not called.
        listen(fd_, 4);
        socklen_t len = sizeof addr;
        // Reads back the port the kernel chose, in network byte order.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPeer() { close(fd_); }
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nobody listens on.
int ClosedPort() {
    // The port number is copied into the return value before the destructor closes the socket. A
    // later connection to it is refused at once instead of running into a time-out.
    SilentPeer peer;
    return peer.Port();  // closed when the peer goes
}

// Each test gets its own engine and its own peer. As a member of the derived class the peer is
// built after the base fixture's constructor and destroyed before its destructor.
class HttpRequestTest : public dh::test::EngineFixture {
  protected:
    // Runs frames until the request is done, waiting on the network between frames.
    bool Await(const HttpRequest::Ptr& request) {
        // Gives false when the request did not finish, so callers assert on it before they read
        // results that exist only for a finished request.
        return StepUntil([&] { return request->IsDone(); });
    }

    Peer peer;
};

TEST_F(HttpRequestTest, GetSucceedsWithBodyCodeAndHeaders) {
    auto request = HttpRequest::Get(peer.Url("/hello?x=1"))->Send();
    // No frame has run since Send(), so the request has to be in progress even against a peer on
    // the same machine.
    EXPECT_EQ(request->Result(), HttpResult::InProgress);
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Body(), "hello world");
    EXPECT_EQ(request->Error(), "");
    // The peer sends "X-Reply"; the lookup ignores case.
    EXPECT_EQ(request->ResponseHeader("x-reply"), "yes");
    EXPECT_EQ(request->ResponseHeader("Content-Length"), "11");
    // A header missing from the answer reads as an empty string, not as an error.
    EXPECT_EQ(request->ResponseHeader("X-Absent"), "");
    EXPECT_EQ(request->DownloadedBytes(), 11u);
    EXPECT_EQ(request->DownloadProgress(), 1.0f);
}

// Calls Step() in a plain loop instead of Await(), so nothing but the frames can move the transfer
// on. The deadline uses the steady clock and keeps a stuck request from looping for ever.
TEST_F(HttpRequestTest, FrameHookAloneDrivesTheRequest) {
    auto request = HttpRequest::Get(peer.Url("/hello"))->Send();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) Step();
    EXPECT_EQ(request->Result(), HttpResult::Success);
}

// A 404 is a complete exchange, so code and body stay readable while the result is an error. The
// status line becomes the error text.
TEST_F(HttpRequestTest, NotFoundIsAProtocolErrorWithTheStatusLine) {
    auto request = HttpRequest::Get(peer.Url("/missing"))->Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_EQ(request->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(request->Body(), "no such thing");
}

TEST_F(HttpRequestTest, RefusedConnectionIsAConnectionError) {
    auto request =
        HttpRequest::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/")->Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    // No answer arrived, so there is no status and the code stays 0.
    EXPECT_EQ(request->ResponseCode(), 0);
    // Without its first letter the word matches both "Connect" and "connect".
    EXPECT_NE(request->Error().find("onnect"), std::string::npos) << request->Error();
}

TEST_F(HttpRequestTest, PeerThatNeverAnswersTimesOut) {
    SilentPeer silent;
    // Taken before Send(), so the measured span includes the whole 0.25 s limit. The check below
    // allows 10 ms less for timer rounding.
    const auto started = std::chrono::steady_clock::now();
    auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/")
                       ->SetTimeout(0.25f)
                       .Send();
    ASSERT_TRUE(Await(request));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(240));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
}

TEST_F(HttpRequestTest, PeerThatAcceptsAndSendsNothingStallsOut) {
    SilentPeer silent;  // no overall time-out: only the stall limit ends it
    auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    // The expected text "too slow" differs from the "timed out" of the overall limit, which shows
    // that the stall limit was the one that fired.
    request->SetStallTimeout(1).Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_NE(request->Error().find("too slow"), std::string::npos) << request->Error();
}

TEST_F(HttpRequestTest, LargeBodyArrivesWhole) {
    auto request = HttpRequest::Get(peer.Url("/big"))->Send();
    ASSERT_TRUE(Await(request));
    ASSERT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->Body().size(), Peer::kBig);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 8 MiB strings on a mismatch.
    EXPECT_TRUE(request->Body() == peer.Big());
}

TEST_F(HttpRequestTest, LargeBodyStreamsToAFile) {
    const auto file = TempDir() / "big.bin";
    auto request = HttpRequest::Get(peer.Url("/big"))->SetDownloadFile(file.string()).Send();
    ASSERT_TRUE(Await(request));
    ASSERT_EQ(request->Result(), HttpResult::Success);
    // The bytes went to the file and are not kept in memory as well, yet DownloadedBytes() still
    // counts them.
    EXPECT_TRUE(request->Body().empty());
    EXPECT_EQ(request->DownloadedBytes(), Peer::kBig);
    EXPECT_TRUE(ReadFile(file) == peer.Big());
}

TEST_F(HttpRequestTest, ResumeAgainstAServerThatIgnoresRangeRewritesTheFile) {
    const auto file = TempDir() / "big.bin";
    // These are 21 bytes, the offset given to SetResumeFrom below. The temporary stream closes at
    // the end of the statement, so they are on file before the request starts.
    std::ofstream(file, std::ios::binary) << "stale partial content";
    auto request =
        HttpRequest::Get(peer.Url("/big"))->SetDownloadFile(file.string()).SetResumeFrom(21).Send();
    ASSERT_TRUE(Await(request));
    // A 200 instead of 206 means the body starts at byte 0. Appending it would leave the 21 stale
    // bytes in front, which the comparison below would catch.
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_TRUE(ReadFile(file) == peer.Big());
}

TEST_F(HttpRequestTest, ChunkObserverHearsTheFileAsWrittenFromWhereItLands) {
    const auto file = TempDir() / "big.bin";
    std::ofstream(file, std::ios::binary) << "stale partial content";
    std::string heard;
    // firstOffset starts at 1 so that the later check for 0 fails if the observer is not called at
    // all.
    uint64_t firstOffset = 1, gaps = 0;
    auto request = HttpRequest::Get(peer.Url("/big"));
    request->SetDownloadFile(file.string())
        .SetResumeFrom(21)
        .OnDownloadChunk([&](uint64_t offset, std::string_view bytes) {
            if (heard.empty()) firstOffset = offset;
            // Adds one for a chunk that does not start where the previous one ended: after 100
            // bytes from offset 0 the next offset has to be 100. For the first chunk `heard` is
            // empty, so it counts no gap.
            gaps += offset != firstOffset + heard.size();
            heard.append(bytes);
        });
    request->Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(firstOffset, 0u);  // the server ignored the range: the file starts over
    EXPECT_EQ(gaps, 0u);
    // The observer heard the very bytes that ended up in the file, with the stale ones gone.
    EXPECT_TRUE(heard == ReadFile(file));
}

TEST_F(HttpRequestTest, LaterRequestsReuseTheKeptAliveConnection) {
    // "keep" stops the peer from closing this connection after the answer. The second request
    // omits it, so the connection is closed before the peer shuts down.
    auto first = HttpRequest::Get(peer.Url("/port?keep=1"))->Send();
    ASSERT_TRUE(Await(first));
    auto second = HttpRequest::Get(peer.Url("/port"))->Send();
    ASSERT_TRUE(Await(second));
    ASSERT_EQ(second->Result(), HttpResult::Success);
    // Rules out that the comparison below passes on two empty bodies.
    EXPECT_FALSE(first->Body().empty());
    // The same client port on the server's side means both requests used one TCP connection.
    EXPECT_EQ(second->Body(), first->Body());
}

// The file holds five bytes and the resume offset is 5, so an error page appended by mistake would
// give "12345no such thing". The page has to end up in Body() instead.
TEST_F(HttpRequestTest, ErrorAnswerNeverEntersTheDownloadFile) {
    const auto file = TempDir() / "partial.bin";
    std::ofstream(file, std::ios::binary) << "12345";
    auto request = HttpRequest::Get(peer.Url("/missing"))
                       ->SetDownloadFile(file.string())
                       .SetResumeFrom(5)
                       .Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(request->Body(), "no such thing");
    EXPECT_EQ(ReadFile(file), "12345");
}

TEST_F(HttpRequestTest, DownloadFileMadeForABodyThatNeverCameIsRemoved) {
    // One URL gets an answer with an error status, the other gets no connection at all. Neither
    // file existed before, so neither may be left behind, unlike the file with earlier content in
    // the test above.
    const std::vector<std::string> urls = {
        peer.Url("/missing"), "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/big"};
    for (size_t i = 0; i < urls.size(); ++i) {
        // A name for each URL keeps a leftover of the first case from affecting the second.
        const auto file = TempDir() / ("never" + std::to_string(i) + ".bin");
        auto request = HttpRequest::Get(urls[i])->SetDownloadFile(file.string()).Send();
        ASSERT_TRUE(Await(request));
        EXPECT_NE(request->Result(), HttpResult::Success) << urls[i];
        EXPECT_FALSE(std::filesystem::exists(file)) << urls[i];
    }
    // The next download through the same client lands whole.
    const auto file = TempDir() / "big.bin";
    auto request = HttpRequest::Get(peer.Url("/big"))->SetDownloadFile(file.string()).Send();
    ASSERT_TRUE(Await(request));
    ASSERT_EQ(request->Result(), HttpResult::Success);
    EXPECT_TRUE(ReadFile(file) == peer.Big());
}

TEST_F(HttpRequestTest, UnwritableDownloadFileIsAnError) {
    auto request = HttpRequest::Get(peer.Url("/hello"))
                       ->SetDownloadFile((TempDir() / "no/such/dir/file").string())
                       .Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    // rfind with position 0 can match only at the start, which makes this a prefix test. The path
    // that follows varies from run to run.
    EXPECT_EQ(request->Error().rfind("cannot write ", 0), 0u) << request->Error();
}

TEST_F(HttpRequestTest, ProgressIsReportedWhileTheBodyArrives) {
    auto request = HttpRequest::Get(peer.Url("/slow"))->Send();
    EXPECT_EQ(request->DownloadProgress(), 0.0f);
    // The peer holds back everything after 1 MiB of 2 MiB, so the count stops exactly there and
    // the progress is 0.5 rather than something near it.
    StepUntil([&] { return request->DownloadedBytes() >= Peer::kSlow / 2; });
    EXPECT_FALSE(request->IsDone());
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 0.5f);
    // With no body to upload, the overall progress equals that of the download.
    EXPECT_FLOAT_EQ(request->Progress(), 0.5f);
    peer.Release();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->DownloadedBytes(), Peer::kSlow);
    EXPECT_EQ(request->DownloadProgress(), 1.0f);
}

TEST_F(HttpRequestTest, PostSendsBodyContentTypeAndHeaders) {
    auto request = HttpRequest::Post(peer.Url("/echo"), "{\"a\":1}", "application/json");
    // Header names are compared without case, so the second call replaces the first value rather
    // than adding another header.
    request->SetHeader("X-Custom", "first").SetHeader("x-custom", "second");
    ASSERT_TRUE(Await(request->Send()));
    EXPECT_EQ(request->Body(), "POST\napplication/json\nsecond\n{\"a\":1}\n");
    EXPECT_EQ(request->Method(), "POST");
}

TEST_F(HttpRequestTest, FormPostEncodesItsFields) {
    auto request =
        HttpRequest::PostForm(peer.Url("/echo"), {{"name", "a b&c=d"}, {"名", "值"}})->Send();
    ASSERT_TRUE(Await(request));
    // A space becomes %20, not "+", and "&" and "=" inside a value are escaped because they would
    // otherwise split the field. Other characters go out as their UTF-8 bytes. The last line shows
    // the server decoding the same fields back.
    EXPECT_EQ(request->Body(),
              "POST\napplication/x-www-form-urlencoded\n\nname=a%20b%26c%3Dd&%E5%90%8D=%E5%80%BC\n"
              "name=a b&c=d;名=值;");
}

TEST_F(HttpRequestTest, OtherMethodsCarryTheirBody) {
    auto request = HttpRequest::Create("PUT", peer.Url("/echo"));
    request->SetBody("payload").SetHeader("Content-Type", "text/plain");
    ASSERT_TRUE(Await(request->Send()));
    EXPECT_EQ(request->Body(), "PUT\ntext/plain\n\npayload\n");
}

TEST_F(HttpRequestTest, RedirectsAreFollowed) {
    // /redirect answers with a Location of /hello, and the code and body checked below belong to
    // that second answer.
    auto request = HttpRequest::Get(peer.Url("/redirect"))->Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Body(), "hello world");
    EXPECT_EQ(request->ResponseHeader("X-Reply"), "yes");  // headers of the final answer
    EXPECT_EQ(request->ResponseHeader("Location"), "");
}

TEST_F(HttpRequestTest, OverrideRewritesEveryOutgoingRequest) {
    std::vector<std::string> seen;
    // The callback may change the request before it goes out. It captures `seen` by reference, so
    // it must not be called after this test has ended.
    HttpRequest::SetRequestOverride([&](RequestInfo& info) {
        seen.push_back(info.url);
        const std::string from = "http://content.invalid";
        if (info.url.rfind(from, 0) == 0) info.url = peer.Url(info.url.substr(from.size()));
        info.headers.emplace_back("X-Custom", "from-override");
    });
    auto request = HttpRequest::Get("http://content.invalid/echo")->Send();
    ASSERT_TRUE(Await(request));
    // One entry shows that the override ran once for this request and was given the URL as written
    // by the caller, while Url() reports the rewritten one.
    EXPECT_EQ(seen, std::vector<std::string>{"http://content.invalid/echo"});
    EXPECT_EQ(request->Url(), peer.Url("/echo"));
    EXPECT_EQ(request->Body(), "GET\n\nfrom-override\n\n");

    HttpRequest::SetRequestOverride(nullptr);
    // Without the override the same URL goes out unchanged, and its host cannot be found.
    auto plain = HttpRequest::Get("http://content.invalid/echo")->Send();
    ASSERT_TRUE(Await(plain));
    EXPECT_EQ(plain->Result(), HttpResult::ConnectionError);
}

TEST_F(HttpRequestTest, ANewEngineStartsWithItsOwnClientAndNoOverride) {
    // The peer is not released in this test, so this transfer is still under way when the engine
    // restarts.
    auto dropped = HttpRequest::Get(peer.Url("/slow"))->Send();
    int completions = 0;
    dropped->OnCompleted([&](AsyncOperation&) { ++completions; });
    // If this override survived the restart, the last request would go to a host that does not
    // exist instead of succeeding.
    HttpRequest::SetRequestOverride(
        [](RequestInfo& info) { info.url = "http://content.invalid/"; });
    RestartEngine();  // the old client goes with its engine, dropping its transfer
    // A dropped transfer does not count as completed, so callbacks do not run into objects of the
    // old engine.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
    auto request = HttpRequest::Get(peer.Url("/hello"))->Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->Url(), peer.Url("/hello"));
}

TEST_F(HttpRequestTest, OnlyHttpAndHttpsAreAllowed) {
    // The first URL names a file that usually exists on Linux, so the empty body shows that it was
    // not read.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        auto request = HttpRequest::Get(url)->Send();
        ASSERT_TRUE(Await(request));
        EXPECT_EQ(request->Result(), HttpResult::ConnectionError) << url;
        EXPECT_TRUE(request->Body().empty()) << url;
    }
}

TEST_F(HttpRequestTest, HeaderWithLineBreakIsRefused) {
    auto request = HttpRequest::Get(peer.Url("/echo"));
    // On the wire the line break would end this header and turn the rest of the value into a
    // header of its own.
    request->SetHeader("X-Custom", "a\r\nX-Evil: 1");
    request->Send();
    // No frame has run: the check is made inside Send() and completes the request on the spot.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->Error(), "invalid header \"X-Custom\"");
}

TEST_F(HttpRequestTest, AbortCompletesAtOnce) {
    auto request = HttpRequest::Get(peer.Url("/slow"))->Send();
    int completions = 0;
    request->OnCompleted([&](AsyncOperation&) { ++completions; });
    // The callback runs inside Abort(), once, and the client has let go of the transfer by the
    // time it returns. /slow cannot finish by itself here, so the result comes from the abort
    // alone.
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->Error(), "aborted");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
}

TEST_F(HttpRequestTest, SendTwiceSendsOnce) {
    auto request = HttpRequest::Get(peer.Url("/hello"));
    EXPECT_EQ(request->Send(), request);
    // Returns the same request without starting a second transfer, which the count of 1 below
    // confirms.
    EXPECT_EQ(request->Send(), request);
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 1u);
    ASSERT_TRUE(Await(request));
}

// Start() launches the routine, which suspends at co_await and goes on once the request is done.
// The test sets `url` and then polls `finished`.
class Fetcher : public Component {
  public:
    std::string url;
    std::string got;
    bool finished = false;
    void Start() override { StartCoroutine(Fetch()); }
    Routine Fetch() {
        auto request = HttpRequest::Get(url)->Send();
        co_await request;
        got = request->Body();
        // Set last, so that `got` is already filled when the test sees it.
        finished = true;
    }
};

TEST_F(HttpRequestTest, RoutineAwaitsTheRequest) {
    auto* fetcher = Engine().CreateGameObject("Fetcher")->AddComponent<Fetcher>();
    // Set after AddComponent, so the test relies on Start() running in a later frame and not
    // during the call.
    fetcher->url = peer.Url("/hello");
    EXPECT_TRUE(StepUntil([&] { return fetcher->finished; }));
    EXPECT_EQ(fetcher->got, "hello world");
}

TEST_F(HttpRequestTest, TextureDownloadDecodesTheImage) {
    auto request = TextureDownload::Get(peer.Url("/png"));
    request->Send();
    ASSERT_TRUE(Await(request));
    ASSERT_EQ(request->Result(), HttpResult::Success) << request->Error();
    auto texture = request->Texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 3);
    // Four bytes per pixel, 24 in all.
    EXPECT_EQ(texture->Pixels().size(), 2u * 3u * 4u);
    // Rows are stored bottom-up, so in an image three rows high the top one is y = 2. Colours read
    // as 0xRRGGBBAA: opaque red here, opaque blue below.
    EXPECT_EQ(texture->GetPixel(0, 2), 0xFF0000FFu);  // the image's top-left, stored last
    EXPECT_EQ(texture->GetPixel(0, 0), 0x0000FFFFu);
}

TEST_F(HttpRequestTest, TextureDownloadOfNonImageIsAnError) {
    auto request = TextureDownload::Get(peer.Url("/hello"));
    request->Send();
    ASSERT_TRUE(Await(request));
    // The transfer itself worked with a 200, but a body that does not decode still makes the
    // request fail, and it leaves no texture.
    EXPECT_EQ(request->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(request->Error().rfind("image decode failed: ", 0), 0u) << request->Error();
    EXPECT_FALSE(request->Texture());
}

TEST(Texture2DDecode, RefusesHugeImagesBeforeDecoding) {
    std::string png = MakePng(1, 1);
    // The IHDR chunk's width and height (big-endian) follow the 8-byte signature and the
    // chunk's length and type.
    auto withSize = [&](uint16_t w, uint16_t h) {
        // Patches the low two bytes of each four-byte field; the high ones are 0 from the 1 x 1
        // image. 16385 is 0x4001, so bytes 18 and 19 become 0x40 and 0x01. The chunk's checksum is
        // left as it was, since the size is expected to be refused first.
        std::string patched = png;
        patched[18] = static_cast<char>(w >> 8), patched[19] = static_cast<char>(w & 0xFF);
        patched[22] = static_cast<char>(h >> 8), patched[23] = static_cast<char>(h & 0xFF);
        return patched;
    };
    // Shared by all the calls below, so each failure has to replace the text of the one before.
    std::string error;
    EXPECT_FALSE(Texture2D::Decode(withSize(16385, 1), error));
    EXPECT_EQ(error, "image too large (16385 x 1)");
    // Half as wide as the case above but far taller: 67,108,864 pixels, or 256 MiB at four bytes
    // each.
    EXPECT_FALSE(Texture2D::Decode(withSize(8192, 8192), error));
    EXPECT_EQ(error, "image too large (8192 x 8192)");
    EXPECT_FALSE(Texture2D::Decode("", error));
    EXPECT_EQ(error, "empty image");
    // A bitmap header that stb accepts with a height of 0 (found by fuzzing).
    std::string flat = "BM" + std::string(8, '\0') + std::string("\x36\0\0\0\x28\0\0\0", 8) +
                       std::string("\x02\x23\0\0\0\0\0\0\x01\0\x18\0", 12) + std::string(40, '\0');
    EXPECT_FALSE(Texture2D::Decode(flat, error));
    EXPECT_EQ(error, "image has no pixels");
    // A 2 x 3 image whose pixel data inflates to 64 MiB (a 64 KiB file; found by fuzzing, the
    // decoder grew its buffer to 2 GiB on such data): refused before decoding.
    std::string zeros(64 << 20, '\0');
    // In: the room available, the worst case for this input. Out: the bytes really used, to which
    // `packed` is then cut.
    uLongf packedSize = compressBound(zeros.size());
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9),
              Z_OK);
    packed.resize(packedSize);
    const std::string small = MakePng(2, 3);
    // A PNG chunk starts with its four-byte length, so the chunk begins four bytes before its
    // type. Everything before it is kept as it is.
    const size_t idat = small.find("IDAT") - 4;
    std::string bomb = small.substr(0, idat);
    // Writes the length big-endian: 65536 would give the bytes 0, 1, 0, 0.
    for (int shift : {24, 16, 8, 0}) bomb += static_cast<char>((packed.size() >> shift) & 0xFF);
    // Type, data and a four-byte checksum field complete the chunk, and the original end chunk
    // follows from its own length field on. A 2 x 3 RGBA image needs only 3 * (1 + 8) = 27 bytes
    // of inflated data.
    bomb += "IDAT" + packed + std::string(4, '\0') + small.substr(small.find("IEND") - 4);
    EXPECT_FALSE(Texture2D::Decode(bomb, error));
    EXPECT_EQ(error, "image data inflates past its size (2 x 3)");
    // A pixel-data chunk claiming 2 GiB in a small file (the decoder reserved what it claimed).
    std::string cut = small;
    // Overwrites the highest byte of the chunk's length, which then claims more than 0x7f000000
    // bytes.
    cut[idat] = '\x7f';
    EXPECT_FALSE(Texture2D::Decode(cut, error));
    EXPECT_EQ(error, "image data cut short");
    // A top-down bitmap (negative height) claiming 522 x 458698 pixels (found by fuzzing).
    const unsigned char topDown[] = {0x42, 0x4d, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x6a,
                                     0x32, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x0a, 0x02,
                                     0x00, 0x00, 0x36, 0x00, 0xf9, 0xff, 0x01, 0x00, 0x04};
    EXPECT_FALSE(Texture2D::Decode(
        std::string(reinterpret_cast<const char*>(topDown), sizeof topDown), error));
    // Checks the beginning alone, so the wording of the height is left open.
    EXPECT_TRUE(error.starts_with("image too large (522 x ")) << error;
}

}  // namespace

namespace {

TEST_F(HttpRequestTest, CompletionMayAbortARequestFinishedInTheSamePoll) {
    auto first = HttpRequest::Get(peer.Url("/hello"))->Send();
    auto second = HttpRequest::Get(peer.Url("/hello"))->Send();
    // If both finish in one poll, the first callback aborts a request the client has yet to
    // complete, and the other callback aborts one that is already done. Neither may disturb the
    // client or complete a request twice.
    first->OnCompleted([&](AsyncOperation&) { second->Abort(); });
    second->OnCompleted([&](AsyncOperation&) { first->Abort(); });
    ASSERT_TRUE(Await(first));
    ASSERT_TRUE(Await(second));
    // Whichever finished first wins; the other was aborted from its callback or finished too.
    EXPECT_TRUE(first->Result() == HttpResult::Success || second->Result() == HttpResult::Success);
}

}  // namespace

namespace {

// An HTTPS peer whose certificate is self-signed: a client that verifies must refuse it.
TEST_F(HttpRequestTest, UntrustedCertificateIsRefused) {
    const auto cert = TempDir() / "cert.pem", key = TempDir() / "key.pem";
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
        key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::yield();

    auto request = HttpRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/")->Send();
    // Kept in a variable and asserted after the join: a failing ASSERT returns from the test, and
    // destroying a thread that was not joined would terminate the process.
    const bool done = Await(request);
    tls.stop();
    thread.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_NE(request->Error().find("certificate"), std::string::npos) << request->Error();
    // The refusal comes before any content, so "secret" must not have reached the client.
    EXPECT_TRUE(request->Body().empty());
}

}  // namespace
