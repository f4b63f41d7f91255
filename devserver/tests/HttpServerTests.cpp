// The server against hostile and sloppy clients over real loopback sockets: slow clients,
// oversized requests, keep-alive and pipelining, the per-address cap, the upgrade hook, the
// interceptor's faults and a stop that does not wait for anyone. Wall time appears only as
// an upper bound.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>

#include "devserver/DevServer.h"
#include "devserver/http/UpgradedConnection.h"
#include "devserver/tests/RawClient.h"
#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::devserver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::RawAnswer;
using test::RawClient;

// Builds the request as raw text. Every extra header must bring its own "\r\n", because the blank
// line that ends the header block is appended right after them.
std::string Get(const std::string& target, const std::string& headers = "",
                const std::string& version = "1.1") {
    return "GET " + target + " HTTP/" + version + "\r\nHost: test\r\n" + headers + "\r\n";
}

// Content-Length is taken from the body, so requests built here are always consistent; tests that
// need a wrong or missing length write the text by hand.
std::string Post(const std::string& target, const std::string& body,
                 const std::string& headers = "") {
    return "POST " + target +
           " HTTP/1.1\r\nHost: test\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           headers + "\r\n" + body;
}

void WriteFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Prepares a small site and leaves the server to each test, since limits are fixed when a
// DevServer is constructed. big.bin has 102400 bytes, more than one 64 KiB write, so sending it
// whole takes more than one piece.
class HttpServerTest : public test::EngineFixture {
  protected:
    HttpServerTest() : big(100 * 1024, 'x') {
        WriteFile(TempDir() / "site" / "a.txt", "first");
        WriteFile(TempDir() / "site" / "b.txt", "second file");
        WriteFile(TempDir() / "site" / "big.bin", big);
    }

    // The folder and an echo route (bodies of up to 1 KiB), with the given limits.
    int Start(ServerLimits limits = {}) {
        // Replaces any server the test had before, along with its routes and interceptor. Tests
        // that need other routes or an interceptor therefore build the server themselves.
        server = std::make_unique<DevServer>(limits);
        server->ServeFolder("/", TempDir() / "site");
        server->Routes().Post(
            "/echo",
            [](const Request& req, Response& res) { res.SetContent(req.body, "text/plain"); },
            1024);
        // Keeps the port for the clients and returns it too, so a test can assert on it in the
        // same line.
        return port = server->Start("127.0.0.1", 0);
    }

    // A fresh connection still gets "/a.txt".
    void ExpectHealthy() {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but
        // carries on.
        RawClient client(port);
        ASSERT_TRUE(client.Send(Get("/a.txt")));
        auto answer = client.ReadAnswer(1s);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "first");
    }

    std::string big;
    std::unique_ptr<DevServer> server;
    // Stays -1 until a server has been started.
    int port = -1;
};

TEST_F(HttpServerTest, ClientsDrippingHeaderLinesDoNotDelayAnyoneElse) {
    ASSERT_GT(Start(), 0);
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 40; ++i) {
        const std::string source = "127.0.0." + std::to_string(10 + i);
        slow.push_back(std::make_unique<RawClient>(port, source.c_str()));
        // The request line without the closing blank line: the server has to keep waiting for the
        // rest of the header.
        ASSERT_TRUE(slow.back()->Send("GET /a.txt HTTP/1.1\r\n"));
    }
    // One kept-alive connection serves all five rounds, so a delay would show up in an answer and
    // not in connecting.
    RawClient normal(port);
    for (int round = 0; round < 5; ++round) {
        // Every slow client sends another line just before the normal request, so the server has
        // 40 unfinished headers to read while it should answer.
        for (auto& client : slow) client->Send("X-Drip: " + std::to_string(round) + "\r\n");
        const auto asked = Clock::now();
        ASSERT_TRUE(normal.Send(Get("/b.txt")));
        auto answer = normal.ReadAnswer(1s);
        ASSERT_TRUE(answer) << "round " << round;
        EXPECT_EQ(answer->body, "second file");
        EXPECT_LT(Clock::now() - asked, 1s);
    }
}

TEST_F(HttpServerTest, AHeaderThatNeverEndsIsCutAtTheHeaderTimeOut) {
    ServerLimits limits;
    // With a line about every 50 ms, some four lines fit into the time-out. A timer restarted by
    // each line would never run out.
    limits.headerTimeout = 200ms;
    ASSERT_GT(Start(limits), 0);
    RawClient client(port);
    ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\n"));
    const auto started = Clock::now();
    // Each line arrives well inside the time-out; the header as a whole does not.
    while (!client.ClosedWithin(50ms)) {
        client.Send("X-Drip: 1\r\n");
        // Ends the loop if the server never cuts the connection; the tighter bound is checked
        // after it.
        ASSERT_LT(Clock::now() - started, 3s);
    }
    EXPECT_LT(Clock::now() - started, 1s);
    // The connection is closed without any answer, so no bytes may have arrived.
    EXPECT_TRUE(client.Pending().empty());
    // The cut must affect that one connection only.
    ExpectHealthy();
}

TEST_F(HttpServerTest, SilentConnectionsEndAtTheirTimeOuts) {
    // Each of the three time-outs is shortened, as the clients below fall silent at different
    // points: before a request, between two requests and inside a body.
    ServerLimits limits;
    limits.headerTimeout = 150ms;
    limits.idleTimeout = 150ms;
    limits.bodyTimeout = 150ms;
    ASSERT_GT(Start(limits), 0);
    RawClient nothing(port);  // connects, sends nothing
    RawClient idle(port);     // kept alive after an answer, then silent
    ASSERT_TRUE(idle.Send(Get("/a.txt")));
    // Reading the answer first makes sure that this connection is past its request and waiting for
    // the next one.
    ASSERT_TRUE(idle.ReadAnswer(1s));
    RawClient halfBody(port);  // promises ten bytes, sends three
    ASSERT_TRUE(halfBody.Send("POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 10\r\n\r\nabc"));
    // The time-outs run side by side on the server, so checking the clients one after another adds
    // next to nothing to the wait.
    for (RawClient* client : {&nothing, &idle, &halfBody}) EXPECT_TRUE(client->ClosedWithin(1s));
}

TEST_F(HttpServerTest, StopClosesEveryConnectionAtOnce) {
    ASSERT_GT(Start(), 0);  // five-second time-outs
    RawClient slow(port);
    // Stops in the middle of a header line, so Stop() meets a read in progress here and a
    // connection waiting between requests below.
    ASSERT_TRUE(slow.Send("GET /a.txt HTTP/1.1\r\nX-Slow: "));
    RawClient idle(port);
    ASSERT_TRUE(idle.Send(Get("/a.txt")));
    ASSERT_TRUE(idle.ReadAnswer(1s));
    const auto stopping = Clock::now();
    server->Stop();
    // Well under the time-outs, so a Stop() that let them run out would fail here.
    EXPECT_LT(Clock::now() - stopping, 1s);
    EXPECT_FALSE(server->IsRunning());
    EXPECT_TRUE(slow.ClosedWithin(1s));
    EXPECT_TRUE(idle.ClosedWithin(1s));
}

TEST_F(HttpServerTest, StopDoesNotWaitForAHeldAnswer) {
    server = std::make_unique<DevServer>();
    server->ServeFolder("/", TempDir() / "site");
    // Set by hand on a new server, because Start() would replace it with one that has no
    // interceptor. Each answer stops after 10 body bytes and is then held.
    server->SetInterceptor([](const Request&) { return Interception::HoldAfter(10); });
    port = server->Start("127.0.0.1", 0);
    RawClient held(port);
    ASSERT_TRUE(held.Send(Get("/big.bin")));
    // Makes sure that the answer really is being held before the server goes away; without this
    // the test could pass with nothing to wait for.
    EXPECT_FALSE(held.ClosedWithin(100ms));
    const auto stopping = Clock::now();
    // ReleaseHeld() is not called, so the destructor alone has to end the held connection.
    server.reset();  // the destructor stops too
    EXPECT_LT(Clock::now() - stopping, 1s);
    EXPECT_TRUE(held.ClosedWithin(1s));
}

TEST_F(HttpServerTest, OversizedRequestsAreRefusedAndTheServerStaysHealthy) {
    ASSERT_GT(Start(), 0);
    // One chunk of 600 bytes fits the echo route's 1024, two make 1200 and do not. The limit must
    // therefore apply to the running sum and not to each chunk.
    const std::string chunk(600, 'c');
    const std::string chunkLine = "258\r\n" + chunk + "\r\n";  // 0x258 = 600
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string bodyPart;  // expected in the answer's body
    };
    // The first row sends no body at all, so the refusal must come from the declared length of
    // 1025. The third shows the default of 65536 bytes on a path without a POST route: its 65537
    // bytes get 413 and not 404. The last row proves that the limit itself is still allowed.
    const Case cases[] = {
        {"declared length over the limit",
         "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 1025\r\n\r\n", 413, "1024 bytes"},
        {"chunks adding up over the limit",
         "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkLine +
             chunkLine + "0\r\n\r\n",
         413, "1024 bytes"},
        {"a route without a body limit of its own", Post("/a.txt", std::string(64 * 1024 + 1, 'b')),
         413, "65536 bytes"},
        {"a header block over its limit",
         Get("/a.txt", "Cookie: " + std::string(20000, 'k') + "\r\n"), 431, "16384 bytes"},
        {"exactly at the limit", Post("/echo", std::string(1024, 'e')), 200,
         std::string(1024, 'e')},
    };
    for (const Case& c : cases) {
        RawClient client(port);
        ASSERT_TRUE(client.Send(c.request)) << c.name;
        auto answer = client.ReadAnswer(1s);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        // The answer has to name the limit that was exceeded; for the accepted row the same check
        // compares the echoed body.
        EXPECT_NE(answer->body.find(c.bodyPart), std::string::npos)
            << c.name << ": " << answer->body;
        // Behind a refused request there may be unread bytes that cannot be told from a new
        // request, so the connection is announced as closing and then closed.
        if (c.status != 200) {
            EXPECT_EQ(answer->Header("Connection"), "close") << c.name;
            EXPECT_TRUE(client.ClosedWithin(2s)) << c.name;
        }
        // Run after each case, so a failure points at the request that did the damage.
        ExpectHealthy();
    }
}

TEST_F(HttpServerTest, ExpectContinueIsAnsweredOnlyForBodiesWithinTheLimit) {
    ASSERT_GT(Start(), 0);
    RawClient small(port);
    ASSERT_TRUE(small.Send(
        "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n"));
    // The interim 100 comes before any body byte has been sent; the real answer follows on the
    // same connection after the body.
    auto go = small.ReadAnswer(1s);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->status, 100);
    ASSERT_TRUE(small.Send("hello"));
    auto echoed = small.ReadAnswer(1s);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->body, "hello");

    RawClient large(port);
    ASSERT_TRUE(large.Send(
        "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 5000\r\nExpect: 100-continue\r\n\r\n"));
    // 5000 bytes exceed the route's 1024, so the final answer comes in place of the 100 and the
    // client never has to send the body.
    auto refused = large.ReadAnswer(1s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
}

TEST_F(HttpServerTest, KeptAliveConnectionAnswersPipelinedRequestsInOrder) {
    ASSERT_GT(Start(), 0);
    RawClient client(port);
    // All four requests go out in one write, so the server may already hold the later ones while
    // it answers the first. Bytes left over after a request must be kept for the next.
    ASSERT_TRUE(client.Send(Get("/a.txt") + Get("/b.txt") +
                            "HEAD /big.bin HTTP/1.1\r\nHost: t\r\n\r\n" +
                            Get("/b.txt", "Range: bytes=0-5\r\n")));
    auto first = client.ReadAnswer(1s);
    auto second = client.ReadAnswer(1s);
    // A HEAD answer states 102400 bytes but carries none. The flag accounts for that, so the
    // fourth answer can be read directly behind its head.
    auto third = client.ReadAnswer(1s, true);
    auto fourth = client.ReadAnswer(1s);
    ASSERT_TRUE(first && second && third && fourth);
    EXPECT_EQ(first->body, "first");
    EXPECT_EQ(second->body, "second file");
    EXPECT_EQ(third->Header("Content-Length"), std::to_string(big.size()));
    EXPECT_EQ(fourth->status, 206);
    // Positions 0 to 5 of "second file" are its first six letters.
    EXPECT_EQ(fourth->body, "second");

    // Still open; "Connection: close" ends it after its answer.
    ASSERT_TRUE(client.Send(Get("/a.txt", "Connection: close\r\n")));
    auto last = client.ReadAnswer(1s);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->body, "first");
    EXPECT_EQ(last->Header("Connection"), "close");
    EXPECT_TRUE(client.ClosedWithin(1s));
}

TEST_F(HttpServerTest, EveryAnswerSaysHowTheConnectionGoesOnAndDoesSo) {
    ASSERT_GT(Start(), 0);
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string connection;  // the answer's Connection header
        bool closes;
    };
    // HTTP/1.1 stays open by default and says nothing, while HTTP/1.0 closes unless asked to keep
    // the connection, and then says so. Errors such as 404 and 416 do not end it, since the
    // request was read in full. Text that is not HTTP, or a body left unread, leaves no known
    // start for the next request, so those close.
    const Case cases[] = {
        {"HTTP/1.1", Get("/a.txt"), 200, "", false},
        {"HTTP/1.1 asking to close", Get("/a.txt", "Connection: close\r\n"), 200, "close", true},
        {"HTTP/1.0", Get("/a.txt", "", "1.0"), 200, "close", true},
        {"HTTP/1.0 asking to keep", Get("/a.txt", "Connection: keep-alive\r\n", "1.0"), 200,
         "keep-alive", false},
        {"missing file", Get("/nope.txt"), 404, "", false},
        {"not a byte range", Get("/a.txt", "Range: items=0-1\r\n"), 416, "", false},
        {"unknown method", "BREW /a.txt HTTP/1.1\r\nHost: t\r\n\r\n", 400, "", false},
        {"not HTTP", "HELLO\r\n\r\n", 400, "close", true},
        {"body over the limit", "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 5000\r\n\r\n",
         413, "close", true},
    };
    for (const Case& c : cases) {
        RawClient client(port);
        ASSERT_TRUE(client.Send(c.request)) << c.name;
        auto answer = client.ReadAnswer(1s);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        // Holds for every row, including the HTTP/1.0 client that asked to keep the connection.
        EXPECT_FALSE(answer->Has("Keep-Alive")) << c.name;
        EXPECT_EQ(answer->Header("Connection"), c.connection) << c.name;
        if (c.closes) {
            EXPECT_TRUE(client.ClosedWithin(2s)) << c.name;
        } else {
            // A missing "close" is a promise, checked by sending a second request over the same
            // connection.
            ASSERT_TRUE(client.Send(Get("/b.txt"))) << c.name;
            auto next = client.ReadAnswer(1s);
            ASSERT_TRUE(next) << c.name;
            EXPECT_EQ(next->body, "second file") << c.name;
        }
    }
}

TEST_F(HttpServerTest, ConnectionsOfOneAddressAreCapped) {
    ServerLimits limits;
    limits.maxConnectionsPerAddress = 3;
    ASSERT_GT(Start(limits), 0);
    std::vector<std::unique_ptr<RawClient>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(open.back()->Send(Get("/a.txt")));
        // Waiting for the answer proves that this connection was accepted and counted before the
        // next one opens; being kept alive, it goes on filling its place.
        ASSERT_TRUE(open.back()->ReadAnswer(1s));
    }
    RawClient over(port);
    // This client sends nothing: the refusal comes on connecting, without waiting for a request.
    auto refused = over.ReadAnswer(1s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->body, "too many connections from 127.0.0.1\n");
    EXPECT_TRUE(over.ClosedWithin(1s));

    RawClient elsewhere(port, "127.0.0.2");  // another address has its own allowance
    ASSERT_TRUE(elsewhere.Send(Get("/a.txt")));
    auto served = elsewhere.ReadAnswer(1s);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);

    // Once one of the three is gone, the address may connect again.
    open.pop_back();
    int status = 0;
    // The server learns of the closed socket in its own time, so an attempt may still get 503. The
    // loop tries again with a new connection until one is served or two seconds have passed.
    for (const auto until = Clock::now() + 2s; status != 200 && Clock::now() < until;) {
        RawClient again(port);
        again.Send(Get("/a.txt"));
        auto answer = again.ReadAnswer(1s);
        // No answer counts as 0, which keeps the loop going.
        status = answer ? answer->status : 0;
    }
    EXPECT_EQ(status, 200);
}

// Takes over "/ws" connections as a WebSocket echo of one message.
struct EchoSocket : std::enable_shared_from_this<EchoSocket> {
    // std::get throws if the stream is a TLS one; the test's server speaks plain TCP. Stream and
    // request are separate members, so moving one out leaves the other intact.
    explicit EchoSocket(UpgradedConnection upgraded)
        : ws(std::get<PlainStream>(std::move(upgraded.stream))),
          request(std::move(upgraded.request)) {}
    // Accepts, reads one message and writes it back, each step started by the handler of the one
    // before. Each handler holds a shared pointer to this object, which keeps the stream and
    // buffer alive while an operation is pending. On an error, or after the write, the last
    // pointer goes and the connection closes with it.
    void Run() {
        ws.async_accept(request, [self = shared_from_this()](boost::beast::error_code ec) {
            if (ec) return;
            self->ws.async_read(self->buffer, [self](boost::beast::error_code readError, size_t) {
                if (readError) return;
                self->ws.text(true);
                // The data is sent straight from the buffer, which must live until the write is
                // done. The handler does nothing except hold on to the object until then.
                self->ws.async_write(self->buffer.data(),
                                     [self](boost::beast::error_code, size_t) {});
            });
        });
    }
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
    boost::beast::http::request<boost::beast::http::string_body> request;
    boost::beast::flat_buffer buffer;
};

TEST_F(HttpServerTest, UpgradeRouteTakesOverWebSocketsAndRefusesPlainRequests) {
    server = std::make_unique<DevServer>();
    server->ServeFolder("/", TempDir() / "site");
    // The local shared pointer is gone as soon as Run() returns; from then on only the pending
    // operations own the socket.
    server->Routes().Upgrade("/ws", [](UpgradedConnection upgraded) {
        std::make_shared<EchoSocket>(std::move(upgraded))->Run();
    });
    port = server->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);

    // The client side uses Beast's blocking calls, which throw on failure, so a refused handshake
    // fails the test without a check of its own.
    boost::asio::io_context io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(io);
    ws.next_layer().connect(
        {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    ws.handshake("127.0.0.1", "/ws");
    ws.write(boost::asio::buffer(std::string("hello")));
    boost::beast::flat_buffer echoed;
    ws.read(echoed);
    EXPECT_EQ(boost::beast::buffers_to_string(echoed.data()), "hello");

    const std::string upgrade =
        "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // The upgrade route answers a request without upgrade headers with 426. Elsewhere those
    // headers change nothing: the file is served and the missing path gets 404.
    const Case refused[] = {
        {"a plain request to the upgrade route", Get("/ws"), 426},
        {"an upgrade to a file: served as a file", Get("/a.txt", upgrade), 200},
        {"an upgrade to nothing", Get("/none", upgrade), 404},
    };
    for (const Case& c : refused) {
        RawClient client(port);
        ASSERT_TRUE(client.Send(c.request)) << c.name;
        auto answer = client.ReadAnswer(1s);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
    }
}

TEST_F(HttpServerTest, InterceptorRecordsRequestsAndInjectsFaults) {
    struct Seen {
        std::string path, range, query;
    };
    // The interceptor is called by the server while the test runs on its own thread, so both take
    // this lock before they touch the list.
    std::mutex mutex;
    std::vector<Seen> seen;
    server = std::make_unique<DevServer>();
    server->ServeFolder("/", TempDir() / "site");
    server->SetInterceptor([&](const Request& req) {
        std::lock_guard lock(mutex);
        std::string query;
        // Joins the decoded parameters in the order the container yields them, which is by name
        // and not as sent: "b=2&a=x+y" is recorded as "a=x y&b=2".
        for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
        seen.push_back({req.path, req.Header("Range"), query});
        // The query picks the fault, so one server covers all the cases; without the parameter the
        // request passes untouched.
        const std::string fault = req.params.count("fault") ? req.params.find("fault")->second : "";
        if (fault == "status") return Interception::Status(503);
        if (fault == "cut") return Interception::DropAfter(1000);
        if (fault == "hold") return Interception::HoldAfter(1000);
        return Interception::Pass();
    });
    port = server->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);

    RawClient failing(port);
    ASSERT_TRUE(failing.Send(Get("/big.bin?fault=status")));
    auto status = failing.ReadAnswer(1s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 503);
    // An injected status replaces the file's answer, body included.
    EXPECT_EQ(status->Header("Content-Length"), "0");

    // A cut answer promises the whole body, sends the first bytes and drops the connection.
    RawClient cut(port);
    ASSERT_TRUE(cut.Send(Get("/big.bin?fault=cut")));
    auto cutBytes = cut.ReadToClose(2s);
    ASSERT_TRUE(cutBytes);
    // Skips the four bytes of the blank line, so the rest is the body alone.
    const size_t cutHead = cutBytes->find("\r\n\r\n") + 4;
    // The head still gives the full 102400, which is how a client can tell that the 1000 bytes it
    // got are not everything.
    EXPECT_NE(cutBytes->find("Content-Length: " + std::to_string(big.size())), std::string::npos);
    EXPECT_EQ(cutBytes->size() - cutHead, 1000u);

    // A held one stops there and keeps the connection until released.
    RawClient held(port);
    ASSERT_TRUE(held.Send(Get("/big.bin?fault=hold")));
    // Still open after 200 ms, which sets a hold apart from the cut above.
    EXPECT_FALSE(held.ClosedWithin(200ms));
    server->ReleaseHeld();
    auto heldBytes = held.ReadToClose(1s);
    ASSERT_TRUE(heldBytes);
    // Releasing closes the connection without sending the remaining 101400 bytes.
    EXPECT_EQ(heldBytes->size() - (heldBytes->find("\r\n\r\n") + 4), 1000u);

    RawClient ranged(port);
    // The interceptor sees the path decoded but with its ".." still in place. Only the arrival of
    // an answer matters here, not its status, because it shows that the request has been recorded.
    ASSERT_TRUE(ranged.Send(Get("/sub%20dir/../a.txt?b=2&a=x+y", "Range: bytes=5-\r\n")));
    ASSERT_TRUE(ranged.ReadAnswer(1s));
    std::lock_guard lock(mutex);
    // Each client was finished before the next one connected, so the entries stand in the order of
    // the requests: status, cut, hold, range.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].query, "fault=cut");
    EXPECT_EQ(seen[3].path, "/sub dir/../a.txt");
    EXPECT_EQ(seen[3].range, "bytes=5-");
    EXPECT_EQ(seen[3].query, "a=x y&b=2");
}

TEST_F(HttpServerTest, ServeCommandStopsAtOnceOnEitherSignalWithASlowClientConnected) {
    if (!fs::exists(test::DeckhandProcess::Executable())) GTEST_SKIP() << "deckhand not built";
    // A new process for each signal, since the first one has ended by then.
    for (int signal : {SIGTERM, SIGINT}) {
        test::DeckhandProcess serve(
            {"serve", "--root", (TempDir() / "site").string(), "--port", "0", "--no-gamecenter"});
        std::smatch match;
        const std::string line = serve.ReadLine();
        ASSERT_TRUE(std::regex_match(line, match,
                                     std::regex("serving .* on http://127\\.0\\.0\\.1:([0-9]+)/")))
            << line;
        // One client stuck inside its header and one idle after an answer: neither may hold up the
        // exit.
        RawClient slow(std::stoi(match[1].str()));
        ASSERT_TRUE(slow.Send("GET /a.txt HTTP/1.1\r\nX-Slow: "));
        RawClient idle(std::stoi(match[1].str()));
        ASSERT_TRUE(idle.Send(Get("/a.txt")));
        ASSERT_TRUE(idle.ReadAnswer(1s));
        const auto stopping = Clock::now();
        // Exit code 0 means that the signal led to an orderly stop and did not kill the process.
        EXPECT_EQ(serve.Stop(signal), 0) << signal;
        EXPECT_LT(Clock::now() - stopping, 1s) << signal;
    }
}

}  // namespace
}  // namespace dh::devserver
