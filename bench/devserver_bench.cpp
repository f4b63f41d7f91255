// bench-deps: dh_devserver
// The dev server under 200 concurrent keep-alive clients (an Asio load generator, four
// threads with an I/O context each; the clients spread over ten loopback source addresses, inside
// the per-address cap): requests per second and the 99th-percentile latency of
//  - GETs of the update tree (a 1 KiB and a 64 KiB file), beside nginx serving the same tree
//    with one worker process on a loopback port of its own (skipped when /usr/sbin/nginx is
//    missing), and
//  - game-center session checks (POST "<base>user", 200 accounts, SQLite), beside a route of
//    the same server answering a fixed text (the server without the service).
// Each run is one 2-second load; use --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/UtilCrypt.h"
#include "devserver/DevServer.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "engine/core/Log.h"

// Drives a fixed crowd of HTTP clients against a loopback port and turns their answer times into
// benchmark counters. A benchmark picks a server and a list of ready-made request texts; RunLoad
// deals those out to the clients and merges what they measured, and Report publishes it. The
// servers and their folder are function-local statics, built on first use and shared by later
// runs. Peer and Nginx reach the folder from inside their constructors, so it is complete before
// they are and is removed only after they have shut down.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace http = boost::beast::http;
using net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Also the number of sessions Peer prepares, so that every client can have its own. It divides
// evenly: 50 clients per thread and 20 per source address.
constexpr int kClients = 200;
constexpr int kSourceAddresses = 10;
constexpr int kLoadThreads = 4;
constexpr auto kLoadTime = std::chrono::seconds(2);

struct LoadResult {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    int64_t failures = 0;
};

// An answer body the load generator counts and drops.
struct CountedBody {
    using value_type = size_t;
    // Beast's parser builds this on the message's body value, then calls init, put for each piece
    // of body and finish. Each of them must clear ec, because the parser reads it afterwards.
    class reader {
      public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& bytes) : bytes_(bytes) {}
        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& ec) { ec = {}; }
        // Returning the full size tells the parser that the piece is used up. Nothing is copied,
        // so the generator spends little time on the 64 KiB answers.
        template <class Buffers>
        size_t put(const Buffers& buffers, boost::beast::error_code& ec) {
            ec = {};
            const size_t n = net::buffer_size(buffers);
            bytes_ += n;
            return n;
        }
        void finish(boost::beast::error_code& ec) { ec = {}; }

      private:
        value_type& bytes_;
    };
};

// One keep-alive client: sends its request, reads the whole answer, again, until the end.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
  public:
    // The socket belongs to one I/O context that a single thread runs, so the client's handlers
    // never overlap and its members need no lock.
    LoadClient(net::io_context& io, std::string request, Clock::time_point end)
        : socket_(io), request_(std::move(request)), end_(end) {}

    bool Connect(int port, const std::string& source) {
        boost::system::error_code ec;
        socket_.open(tcp::v4(), ec);
        // Binding before connecting fixes the source address the server sees; port 0 leaves the
        // choice of source port to the kernel.
        socket_.bind({net::ip::make_address(source), 0}, ec);
        socket_.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                        ec);
        // Without this, Nagle's algorithm could hold back small writes and add waiting time to the
        // latencies.
        socket_.set_option(tcp::no_delay(true), ec);
        return !ec;
    }
    // Starts one round: write, read, record, then Run again from the read handler, so a client has
    // one request in flight at a time. The handlers hold a shared_ptr to the client, which keeps
    // its socket and buffers alive while an operation is pending.
    void Run() {
        sent_ = Clock::now();
        net::async_write(
            socket_, net::buffer(request_), [self = shared_from_this()](auto ec, size_t) {
                if (ec) return self->Fail();
                // A Beast parser handles a single message, so each answer needs a new one. buffer_
                // stays, since it may hold bytes read past the end of an answer.
                self->parser_.emplace();
                self->parser_->body_limit(16 << 20);
                http::async_read(
                    self->socket_, self->buffer_, *self->parser_, [self](auto readError, size_t) {
                        // Only a read error or the HTTP status decides here; the body has been
                        // dropped by CountedBody.
                        if (readError || self->parser_->get().result_int() != 200)
                            return self->Fail();
                        const auto now = Clock::now();
                        self->latencies.push_back(
                            std::chrono::duration<double, std::milli>(now - self->sent_).count());
                        // The end is tested only after an answer, so a request sent just before it
                        // still completes and counts. When no new round starts, the context runs
                        // out of work and its thread's run() returns.
                        if (now < self->end_) self->Run();
                    });
            });
    }

    std::vector<double> latencies;
    int64_t failures = 0;

  private:
    // Starts no further operation, so a client stops at its first failed request while the others
    // go on.
    void Fail() { ++failures; }

    tcp::socket socket_;
    std::string request_;
    Clock::time_point end_;
    Clock::time_point sent_;
    boost::beast::flat_buffer buffer_;
    std::optional<http::response_parser<CountedBody>> parser_;
};

// `kClients` clients sending requests[i % size] to the port for `kLoadTime`.
LoadResult RunLoad(int port, const std::vector<std::string>& requests) {
    std::vector<std::unique_ptr<net::io_context>> contexts;  // one per thread: no shared queue
    // The hint of 1 tells Asio that one thread will run this context, which lets it save on
    // locking.
    for (int t = 0; t < kLoadThreads; ++t) contexts.push_back(std::make_unique<net::io_context>(1));
    // Lies 100 ms ahead to leave time for connecting all clients first. The clients' end is
    // derived from this same moment, so slow connecting shortens the load rather than moving its
    // end.
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    std::vector<std::shared_ptr<LoadClient>> clients;
    LoadResult result;
    for (int i = 0; i < kClients; ++i) {
        // With one request text all clients send the same; with 200 each has its own. Client 7,
        // for example, gets context 3 and, below, source address 127.0.0.17.
        auto client = std::make_shared<LoadClient>(
            *contexts[i % kLoadThreads], requests[i % requests.size()], start + kLoadTime);
        if (!client->Connect(port, "127.0.0." + std::to_string(10 + i % kSourceAddresses)))
            ++result.failures;
        clients.push_back(std::move(client));
    }
    std::this_thread::sleep_until(start);
    // The first writes must be started before the threads: run() returns at once on a context that
    // has no work.
    for (auto& client : clients) client->Run();
    std::vector<std::thread> threads;
    for (auto& io : contexts) threads.emplace_back([io = io.get()] { io->run(); });
    // After the joins no handler can run any more, so the clients' results can be read without
    // locks.
    for (auto& thread : threads) thread.join();
    // Measured up to the last answer, so requests finishing after the two seconds are divided by
    // the time they really took.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& client : clients) {
        all.insert(all.end(), client->latencies.begin(), client->latencies.end());
        result.failures += client->failures;
    }
    // With no answers there is no element to take the percentile from; the rate and latency stay 0
    // and the failures are still returned.
    if (all.empty()) return result;
    // For 1000 latencies this is index 990, for a single one index 0; it is below the size for any
    // non-empty list. nth_element then puts the right value there without sorting the rest.
    const auto p99 = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 99 / 100);
    std::nth_element(all.begin(), p99, all.end());
    result.requestsPerSecond = double(all.size()) / seconds;
    result.p99Milliseconds = *p99;
    return result;
}

// A single failure marks the whole run as an error, so a rate from a partly failed load does not
// pass as a result.
void Report(benchmark::State& state, const LoadResult& result) {
    state.counters["req_per_s"] = result.requestsPerSecond;
    state.counters["p99_ms"] = result.p99Milliseconds;
    state.counters["failures"] = double(result.failures);
    if (result.failures > 0) state.SkipWithError("requests failed");
}

// HTTP/1.1 keeps the connection open unless told otherwise, so no Connection header is needed for
// the client to reuse its socket.
std::string Get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The update tree both servers serve.
struct Tree {
    fs::path root =
        fs::temp_directory_path() / ("dh_devserver_bench_" + std::to_string(::getpid()));
    Tree() {
        fs::create_directories(root / "site");
        // An nginx started by root runs its worker under another account, which needs read and
        // execute rights here to reach the files.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // The size is the file name, giving 1024.bin and 65536.bin; FilePath builds the same names
        // from the benchmark argument.
        for (int size : {1 << 10, 64 << 10})
            std::ofstream(root / "site" / (std::to_string(size) + ".bin"), std::ios::binary)
                << std::string(size, 'b');
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

// The dev server over the tree, with the game-center service and 200 logged-in devices.
struct Peer {
    // The service and the fixed route are mounted before the server starts. The logins then call
    // the service directly, not over HTTP, so their cost and that of the encryption fall outside
    // the measured load.
    Peer() {
        dh::engine::Log::SetConsoleEnabled(false);
        server.ServeFolder("/", TheTree().root / "site");
        dh::devserver::GameCenterOptions options;
        options.cipherKey = dh::UtilCrypt::GameCenterKey();
        options.database = TheTree().root / "gamecenter.sqlite3";
        options.initialItems = {{1, 100, 0}};
        std::string error;
        service = dh::devserver::MountGameCenter(server.Routes(), options, error);
        server.Routes().Post("/fixed",
                             [](const dh::devserver::Request&, dh::devserver::Response& res) {
                                 res.SetContent(R"({"ret":200})", "application/json");
                             });
        port = server.Start("127.0.0.1", 0);
        for (int i = 0; i < kClients; ++i)
            checks.push_back(SessionCheck("bench-device-" + std::to_string(i)));
    }

    // A logged-in device's session check, as the client posts it.
    std::string SessionCheck(const std::string& device) const {
        using Json = nlohmann::ordered_json;
        // Swaps the two Base64 characters that have a meaning in URLs: "a+b/c" becomes "a-b_c".
        auto urlSafe = [](std::string text) {
            std::replace(text.begin(), text.end(), '+', '-');
            std::replace(text.begin(), text.end(), '/', '_');
            return text;
        };
        const Json login = Json::parse(
            service->Handle(Json{{"Cmd", "loginGameCenter"},
                                 {"Data",
                                  {{"openId", device},
                                   {"device", device},
                                   {"key", urlSafe(dh::UtilCrypt::EncodeAES(device + device))}}}}
                                .dump(),
                            device, "http://127.0.0.1/"));
        // The session from the login answer goes into the encrypted key; it is empty text if the
        // answer has none. The ordered JSON type keeps the members in the order written here.
        const std::string key = urlSafe(dh::UtilCrypt::EncodeAES(Json{
            {"device", device},
            {"openId", device},
            {"session", login.value("session", "")}}.dump()));
        const std::string body = Json{{"Cmd", "checkSession"}, {"Data", {{"key", key}}}}.dump();
        // Content-Length must be the exact byte count of the body, or the server would misread
        // where the next request on the connection begins.
        return "POST /user HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: device=" + device +
               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    dh::devserver::DevServer server;
    std::shared_ptr<dh::devserver::GameCenterService> service;
    std::vector<std::string> checks;
    int port = -1;
};

Peer& ThePeer() {
    static Peer peer;
    return peer;
}

// nginx over the same tree: one worker, keep-alive, no logs, on a free loopback port.
class Nginx {
  public:
    static constexpr const char* kBinary = "/usr/sbin/nginx";

    // Returning early leaves pid_ at -1, so Running() is false and the benchmark is skipped.
    Nginx() {
        if (!fs::exists(kBinary)) return;
        const fs::path dir = TheTree().root / "nginx";
        fs::create_directories(dir);
        port_ = FreePort();
        // The temporary stream is closed at the end of this statement, so the configuration is on
        // disk before nginx starts. The high keepalive_requests keeps nginx from closing a
        // connection in mid-load, which a client would count as a failure.
        std::ofstream(dir / "nginx.conf")
            << "worker_processes 1;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
            << (dir / "error.log").string() << ";\nevents { worker_connections 1024; }\nhttp {\n"
            << "  access_log off; sendfile on; tcp_nodelay on;\n"
            << "  keepalive_timeout 5s; keepalive_requests 1000000;\n"
            << "  client_body_temp_path " << dir.string() << "; proxy_temp_path " << dir.string()
            << "; fastcgi_temp_path " << dir.string() << "; uwsgi_temp_path " << dir.string()
            << "; scgi_temp_path " << dir.string() << ";\n"
            << "  server { listen 127.0.0.1:" << port_ << "; root "
            << (TheTree().root / "site").string() << "; }\n}\n";
        // "daemon off;" keeps nginx in the process spawned here; otherwise it would fork away and
        // pid_ would name a process that has already exited.
        std::vector<std::string> args = {kBinary,
                                         "-p",
                                         dir.string(),
                                         "-e",
                                         (dir / "error.log").string(),
                                         "-c",
                                         (dir / "nginx.conf").string(),
                                         "-g",
                                         "daemon off;"};
        // Holds pointers into args, which must stay unchanged until the spawn; the null pointer
        // ends the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kBinary, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        if (pid_ > 0 && !WaitUntilListening()) Stop();
    }
    ~Nginx() { Stop(); }
    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }

  private:
    // Binding to port 0 makes the kernel pick a free port. The probe closes on return, which frees
    // the port for nginx.
    static int FreePort() {
        net::io_context io;
        tcp::acceptor probe(io, {net::ip::make_address("127.0.0.1"), 0});
        return probe.local_endpoint().port();
    }
    // Tries to connect every 20 ms for up to 5 seconds, with a new socket each time; the spawn
    // returns before nginx has opened its port.
    bool WaitUntilListening() const {
        for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
            net::io_context io;
            tcp::socket socket(io);
            boost::system::error_code ec;
            socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)},
                           ec);
            if (!ec) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Stop() {
        // Makes a second call harmless and keeps -1 away from kill, where it would mean every
        // process this one may signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Reaps the child and waits until it has ended, so nginx is gone before its folder is
        // removed.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

Nginx& TheNginx() {
    static Nginx nginx;
    return nginx;
}

std::string FilePath(const benchmark::State& state) {
    return "/" + std::to_string(state.range(0)) + ".bin";
}

void BM_UpdateTree_DevServer(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) Report(state, RunLoad(peer.port, {Get(FilePath(state))}));
}

void BM_UpdateTree_Nginx(benchmark::State& state) {
    Nginx& nginx = TheNginx();
    if (!nginx.Running()) {
        state.SkipWithError("nginx not installed");
        // The error set above makes this loop end without running a pass.
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) Report(state, RunLoad(nginx.Port(), {Get(FilePath(state))}));
}

// There are as many checks as clients, so each client repeats the check of its own device
// throughout the load.
void BM_GameCenter_SessionCheck(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) Report(state, RunLoad(peer.port, peer.checks));
}

void BM_GameCenter_FixedAnswerRoute(benchmark::State& state) {
    Peer& peer = ThePeer();
    const std::string post =
        "POST /fixed HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
    for (auto _ : state) Report(state, RunLoad(peer.port, {post}));
}

// One iteration is already a whole load, so the library must not repeat it to fill its minimum
// time. Real time is used because the benchmark's own thread mostly sleeps or waits in join.
BENCHMARK(BM_UpdateTree_DevServer)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTree_Nginx)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameCenter_SessionCheck)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameCenter_FixedAnswerRoute)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
