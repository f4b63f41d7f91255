// The update server (static folders) answered through the engine's web requests, the path
// rules, and the `deckhand serve` command run as a real process.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "devserver/DevServer.h"
#include "devserver/update/StaticSite.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
using dh::devserver::DevServer;
using dh::devserver::StaticSite;
using dh::test::DeckhandProcess;
namespace fs = std::filesystem;

namespace {

// Deliberately no multiple of 64 KiB: streamed in pieces of that size, the file makes 48 full
// pieces and a last one of 17 bytes.
constexpr size_t kBundleSize = 3 * 1024 * 1024 + 17;

// Without the i / 1000 term the data would repeat every 256 bytes, and a piece taken from an
// offset wrong by a multiple of 256 would still compare equal. With it, byte 1000 is (31000 + 1) &
// 0xFF = 25 instead of 24.
std::string Pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + i / 1000) & 0xFF);
    return data;
}

// The parent folders come first because ofstream does not create them. The temporary stream is
// closed at the end of its statement, so the data is in the file when this returns.
void WriteFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sends one raw request line (no client-side path clean-up) and returns the status line.
std::string RawStatusLine(int port, const std::string& target) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The returned text equals no status line, so the caller's expectation fails and shows the
    // cause.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return "connect failed";
    }
    // "Connection: close" matters: the read loop below ends only when the server closes the
    // connection (or on an error).
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    (void)!write(fd, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    // Without a line end in the answer, find() gives npos and the whole text is returned.
    return answer.substr(0, answer.find("\r\n"));
}

// Lays out a site folder and a server that is not yet started, so that a test can add routes or
// pick a prefix before StartServer(). The secret file lies one level above the root, within reach
// of a single ".." and of the symbolic link inside the root; both ways must fail.
class DevServerTest : public dh::test::EngineFixture {
  protected:
    DevServerTest() : root(TempDir() / "site"), bundle(Pattern(kBundleSize)) {
        WriteFile(root / "version.json", "{\"version\":\"1.0.0\"}");
        WriteFile(root / "bundles" / "lua.bundle", bundle);
        WriteFile(root / "sub dir" / "file name.txt", "spaced");
        WriteFile(TempDir() / "secret.txt", "outside the root");
        fs::create_symlink(TempDir() / "secret.txt", root / "link.txt");
    }

    // Port 0 lets the system pick a free port, so tests do not collide. The result is the port
    // actually bound, or -1 on failure, which is why callers assert that it is above 0.
    int StartServer(const std::string& prefix = "/") {
        server.ServeFolder(prefix, root);
        return server.Start("127.0.0.1", 0);
    }

    // Waits for the request by alternating the client's Wait() with the fixture's Step() until it
    // is done. After 20 seconds it gives up: the expectation fails, but the unfinished request is
    // still returned and the test goes on.
    HttpRequest::Ptr Fetch(HttpRequest::Ptr request) {
        request->Send();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
            HttpClient::Instance().Wait(20);
            Step();
        }
        EXPECT_TRUE(request->IsDone());
        return request;
    }
    // The path is appended straight to BaseUrl(), so callers pass it without a leading slash. An
    // empty range sends no Range header at all.
    HttpRequest::Ptr Get(const std::string& path, const std::string& range = "") {
        auto request = HttpRequest::Get(server.BaseUrl() + path);
        if (!range.empty()) request->SetHeader("Range", range);
        return Fetch(request);
    }

    fs::path root;
    std::string bundle;
    DevServer server;
};

TEST_F(DevServerTest, ServesFilesWithExactLengthIgnoringTheQuery) {
    ASSERT_GT(StartServer(), 0);
    auto request = Get("version.json?t=1700000000");
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Body(), "{\"version\":\"1.0.0\"}");
    // The JSON text written by the fixture is 19 bytes long.
    EXPECT_EQ(request->ResponseHeader("Content-Length"), "19");
    EXPECT_EQ(request->ResponseHeader("Content-Type"), "application/json");

    // The escapes must be decoded before the lookup, since the names on disk contain real spaces.
    auto spaced = Get("sub%20dir/file%20name.txt");
    EXPECT_EQ(spaced->Body(), "spaced");
}

TEST_F(DevServerTest, LargeFileArrivesWholeWithProgressToTheEnd) {
    ASSERT_GT(StartServer(), 0);
    auto request = Get("bundles/lua.bundle");
    ASSERT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseHeader("Content-Length"), std::to_string(kBundleSize));
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both 3 MiB strings on a mismatch.
    EXPECT_TRUE(request->Body() == bundle);
    EXPECT_EQ(request->DownloadedBytes(), kBundleSize);
    EXPECT_EQ(request->DownloadProgress(), 1.0f);
}

TEST_F(DevServerTest, MissingFilesDirectoriesAndEscapesAre404) {
    ASSERT_GT(StartServer(), 0);
    // The empty path asks for the root folder itself. Folders get 404 with or without the trailing
    // slash, and so does the link, because its target lies outside the root.
    for (const char* path : {"nope.json", "bundles", "bundles/", "", "link.txt"}) {
        auto request = Get(path);
        EXPECT_EQ(request->Result(), HttpResult::ProtocolError) << path;
        EXPECT_EQ(request->ResponseCode(), 404) << path;
    }
    // These go over a raw socket so that the dots reach the server as written. "%2e" is an escaped
    // dot and "%2f" an escaped slash, so a check made only before decoding would miss them.
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/bundles/../../secret.txt",
                               "/..%2fsecret.txt", "/%2e%2e%2fsecret.txt"})
        EXPECT_EQ(RawStatusLine(server.Port(), target), "HTTP/1.1 404 Not Found") << target;
    // This path would end inside the root, at a file that exists, and still gets 404: a ".."
    // segment is refused, not resolved.
    EXPECT_EQ(RawStatusLine(server.Port(), "/bundles/../version.json"), "HTTP/1.1 404 Not Found");
}

// Asks StaticSite directly, without a server, which lets a case hold bytes such as a NUL that are
// awkward to send in a URL.
TEST(StaticSiteResolve, KeepsEveryPathInsideTheRoot) {
    dh::test::TempFolder folder;
    const fs::path root = folder.Path() / "root";
    WriteFile(root / "a" / "b.txt", "b");
    WriteFile(folder.Path() / "outside.txt", "o");
    // One link leaves the root and one stays inside; only the second may resolve, so a link is
    // judged by where it leads.
    fs::create_symlink(folder.Path() / "outside.txt", root / "out.txt");
    fs::create_symlink(root / "a" / "b.txt", root / "in.txt");
    const StaticSite site(root);
    // "." and empty segments are harmless, while ".." fails even where the path returns into the
    // root. The last row passes its length, 9, so that the NUL and the "x" belong to the string;
    // cut off at the NUL, it would name the existing a/b.txt.
    const std::pair<std::string, bool> cases[] = {
        {"a/b.txt", true},
        {"./a/./b.txt", true},
        {"a//b.txt", true},
        {"in.txt", true},
        {"../outside.txt", false},
        {"a/../../outside.txt", false},
        {"a/../a/b.txt", false},
        {"out.txt", false},
        {"a", false},
        {"", false},
        {"missing", false},
        {std::string("a/b.txt\0x", 9), false},
    };
    for (const auto& [path, ok] : cases) EXPECT_EQ(site.Resolve(path).has_value(), ok) << path;
}

TEST_F(DevServerTest, RangesAreHonoured) {
    ASSERT_GT(StartServer(), 0);
    const std::string size = std::to_string(kBundleSize);
    struct Case {
        std::string range;
        int64_t code;
        uint64_t first, length;  // of the body
        std::string contentRange;
    };
    const Case cases[] = {
        {"bytes=0-9", 206, 0, 10, "bytes 0-9/" + size},
        {"bytes=1000-", 206, 1000, kBundleSize - 1000,
         "bytes 1000-" + std::to_string(kBundleSize - 1) + "/" + size},
        {"bytes=-5", 206, kBundleSize - 5, 5,
         "bytes " + std::to_string(kBundleSize - 5) + "-" + std::to_string(kBundleSize - 1) + "/" +
             size},
        {"bytes=10-99999999", 206, 10, kBundleSize - 10,
         "bytes 10-" + std::to_string(kBundleSize - 1) + "/" + size},
        {"bytes=" + size + "-", 416, 0, 0, "bytes */" + size},
        {"bytes=0-1,4-5", 200, 0, kBundleSize, ""},  // several ranges: whole file instead
        {"bytes=9-2", 416, 0, 0, ""},                // not a byte range: refused by the server
        {"items=0-1", 416, 0, 0, ""},
    };
    for (const auto& c : cases) {
        auto request = Get("bundles/lua.bundle", c.range);
        EXPECT_EQ(request->ResponseCode(), c.code) << c.range;
        EXPECT_EQ(request->ResponseHeader("Content-Range"), c.contentRange) << c.range;
        // For a 416 the expected length is 0, so both the header and the body must say that
        // nothing is sent.
        EXPECT_EQ(request->ResponseHeader("Content-Length"), std::to_string(c.length)) << c.range;
        EXPECT_TRUE(request->Body() == bundle.substr(c.first, c.length)) << c.range;
    }
}

TEST_F(DevServerTest, InterruptedDownloadResumesWithRange) {
    ASSERT_GT(StartServer(), 0);
    const fs::path file = TempDir() / "lua.bundle.part";
    const size_t have = 1024 * 1024;
    // Stands for the part saved before the interruption: the first MiB, exactly as the server
    // would have sent it.
    WriteFile(file, bundle.substr(0, have));
    auto request = HttpRequest::Get(server.BaseUrl() + "bundles/lua.bundle");
    request->SetDownloadFile(file.string()).SetResumeFrom(have);
    Fetch(request);
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseCode(), 206);
    // Counts only what this request fetched, 3145745 - 1048576 = 2097169 bytes, not the part
    // already on disk.
    EXPECT_EQ(request->DownloadedBytes(), kBundleSize - have);
    // Holds only if the new bytes were appended behind the existing ones at the right offset.
    EXPECT_TRUE(ReadFile(file) == bundle);

    // Resuming a complete file: nothing left to send.
    auto again = HttpRequest::Get(server.BaseUrl() + "bundles/lua.bundle");
    again->SetDownloadFile(file.string()).SetResumeFrom(kBundleSize);
    Fetch(again);
    EXPECT_EQ(again->ResponseCode(), 416);
    // The refused request must leave the finished file as it was, neither emptied nor extended.
    EXPECT_TRUE(ReadFile(file) == bundle);
}

TEST_F(DevServerTest, HeadAnswersTheLengthWithoutABody) {
    ASSERT_GT(StartServer(), 0);
    auto request = Fetch(HttpRequest::Create("HEAD", server.BaseUrl() + "bundles/lua.bundle"));
    EXPECT_EQ(request->ResponseCode(), 200);
    // The length is that of the file a GET would send, although no byte of it follows.
    EXPECT_EQ(request->ResponseHeader("Content-Length"), std::to_string(kBundleSize));
    EXPECT_TRUE(request->Body().empty());
}

TEST_F(DevServerTest, FolderUnderAPrefixAndOtherRoutesShareTheServer) {
    // Registered before the server starts; StartServer() then adds the folder under its prefix to
    // the same server.
    server.Routes().Get("/api/ping",
                        [](const dh::devserver::Request&, dh::devserver::Response& res) {
                            res.SetContent("pong", "text/plain");
                        });
    ASSERT_GT(StartServer("/update"), 0);
    EXPECT_EQ(Get("update/version.json")->ResponseCode(), 200);
    // The file exists in the folder, but outside the prefix it must not be found.
    EXPECT_EQ(Get("version.json")->ResponseCode(), 404);
    EXPECT_EQ(Get("api/ping")->Body(), "pong");
}

TEST_F(DevServerTest, BusyPortFailsToStart) {
    const int port = StartServer();
    ASSERT_GT(port, 0);
    DevServer second;
    // The first server still listens on this port, so the second must report failure through its
    // return value and the log.
    EXPECT_EQ(second.Start("127.0.0.1", port), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "DevServer: cannot listen on 127.0.0.1:" + std::to_string(port)));
    // Stopping a server that never started must do no harm either.
    second.Stop();
    server.Stop();
    server.Stop();  // twice is fine
    EXPECT_FALSE(server.IsRunning());
}

TEST_F(DevServerTest, ServeCommandPrintsThePortAndServesUntilStopped) {
    ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    DeckhandProcess serve({"serve", "--root", root.string(), "--port", "0"});
    // The line carries the port the system chose, so it has to be read before any request can be
    // addressed.
    const std::string line = serve.ReadLine();
    std::smatch match;
    // regex_match needs the whole line to fit, so extra text before or after fails too. The groups
    // capture the root and the port.
    ASSERT_TRUE(std::regex_match(line, match,
                                 std::regex("serving (.*) on http://127\\.0\\.0\\.1:([0-9]+)/")))
        << line;
    EXPECT_EQ(match[1].str(), root.string());
    const std::string base = "http://127.0.0.1:" + match[2].str() + "/";

    auto request = Fetch(HttpRequest::Get(base + "version.json?v=2"));
    EXPECT_EQ(request->Body(), "{\"version\":\"1.0.0\"}");
    auto part = HttpRequest::Get(base + "bundles/lua.bundle");
    part->SetHeader("Range", "bytes=5-9");
    Fetch(part);
    EXPECT_EQ(part->ResponseCode(), 206);
    // Positions 5 to 9 inclusive are five bytes.
    EXPECT_TRUE(part->Body() == bundle.substr(5, 5));
    // Exit code 0 shows that the command handled SIGTERM and ended in order, instead of being
    // killed by it.
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
}

TEST_F(DevServerTest, ServeCommandRefusesAMissingRoot) {
    ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    DeckhandProcess serve({"serve", "--root", (TempDir() / "absent").string()});
    // Uses Wait() and sends no signal, because the command has to give up by itself.
    EXPECT_NE(serve.Wait(), 0);
}

}  // namespace
