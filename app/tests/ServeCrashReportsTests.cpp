// `deckhand serve` as a real process takes crash-report uploads at the path of the setting
// crashReporterUrl, keeps them in its --crash-reports folder and lists them.
#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <regex>

#include "devserver/tests/RawClient.h"
#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Drives a real server over raw HTTP and follows one report from upload to listing to file on
// disk. The test reads port and path from the server's announcement, then posts and lists through
// Exchange, which opens a new connection for each request. When no answer comes within five
// seconds, Exchange returns a default RawAnswer, so the caller's checks run on that instead of on
// an empty optional.
RawAnswer Exchange(int port, const std::string& request) {
    RawClient client(port);
    client.Send(request);
    auto answer = client.ReadAnswer(std::chrono::seconds(5));
    return answer ? *answer : RawAnswer{};
}

TEST(ServeCrashReports, StoresAndListsUploadedReports) {
    ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    TempFolder root, reports;
    DeckhandProcess serve({"serve", "--root", root.Path().string(), "--port", "0",
                           "--no-gamecenter", "--crash-reports", reports.Path().string()});
    std::smatch match;
    std::string line;
    const std::regex announced(R"(crash reports on http://127\.0\.0\.1:([0-9]+)(/.*))");
    // Skips other start-up lines until the announcement matches; an empty line means the output
    // ended without it. The match points into line, so line must stay unchanged while the groups
    // are read.
    while (!(line = serve.ReadLine()).empty() && !std::regex_match(line, match, announced)) {
    }
    ASSERT_FALSE(line.empty()) << "no crash-report endpoint announced";
    const int port = std::stoi(match[1].str());
    const std::string path = match[2].str();
    EXPECT_EQ(path, "/crash/");  // the demo settings' crashReporterUrl

    const std::string report = R"({"format":"deckhand-crash-report/1","userId":"u-9"})";
    // Content-Length tells the server where the body ends, here after 51 bytes, and the blank line
    // separates it from the headers.
    const RawAnswer posted = Exchange(
        port, "POST " + path + "?appId=deckhand-demo HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                  "Content-Length: " + std::to_string(report.size()) + "\r\n\r\n" + report);
    ASSERT_EQ(posted.status, 201) << posted.body;
    const json list =
        json::parse(Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").body,
                    nullptr, false);
    ASSERT_EQ(list.size(), 1u) << list;
    EXPECT_EQ(list[0]["userId"], "u-9");
    // The posted report carries no id: the listed one comes from the server and also names the
    // stored file.
    EXPECT_TRUE(fs::exists(reports.Path() / (list[0]["id"].get<std::string>() + ".json")));
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace dh::test
