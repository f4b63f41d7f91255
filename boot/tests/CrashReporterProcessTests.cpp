// The crash reporter across runs: a child process that dies of a fatal error leaves its report
// in the data folder; the next start (a new engine on the same folder) uploads it to the dev
// server's crash-report endpoint on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "devserver/DevServer.h"
#include "devserver/crash/CrashReportStore.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"

using dh::engine::CrashReporter;
using dh::engine::HttpRequest;
using dh::engine::HttpResult;
using dh::engine::LogLevel;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs only inside the child process that the crash tests start: installs the reporter on the
// parent's data folder and dies the way DH_CRASH_PROBE_MODE says.
TEST(CrashProbe, InstallsTheReporterAndCrashes) {
    const char* dir = std::getenv("DH_CRASH_PROBE_DIR");
    if (!dir) GTEST_SKIP() << "only run by the crash tests";
    // Read only after the folder check: building a string from a null pointer is undefined, and
    // RunProbe sets both variables together.
    const std::string mode = std::getenv("DH_CRASH_PROBE_MODE");
    dh::engine::Engine engine;
    dh::engine::Device::SetPersistentDataPath(dir);
    auto& reporter = CrashReporter::Instance();
    reporter.SetUploadUrl("http://127.0.0.1:1/crash/");
    reporter.SetAppId("probe-app");
    reporter.SetSceneData("RevisionHash", "139b2efd6");
    reporter.SetUserId("probe-user");
    std::string error;
    ASSERT_TRUE(reporter.Install(error)) << error;
    // Must stay the last log line before the crash, because the parent test compares it with the
    // end of the report's log.
    dh::engine::Log::Info("probe: about to crash by " + mode);
    if (mode == "segv") {  // a real fault: a store into a page without access
        // PROT_NONE makes any access to the page fault, and the volatile store keeps the compiler
        // from dropping the write.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        *static_cast<volatile int*>(page) = 1;
    } else if (mode == "exception") {
        // Thrown on a thread of its own because GoogleTest can catch exceptions that leave a test
        // body. Here it escapes the thread function, which calls std::terminate and so ends in
        // SIGABRT.
        std::thread([] { throw std::runtime_error("probe failure"); }).join();
    } else if (mode == "abort") {
        std::abort();
    } else if (mode.starts_with("raise ")) {
        // The prefix "raise " is six characters long, so "raise 8" gives signal 8.
        raise(std::stoi(mode.substr(6)));
    }
    // Reached when the chosen way of dying did not work. The child then exits normally and the
    // parent's WIFSIGNALED check fails.
    FAIL() << "still alive after " << mode;
}

// Runs this test binary's probe with the data folder and mode; the wait status.
int RunProbe(const fs::path& dataFolder, const std::string& mode) {
    // Resolves the running binary itself, so the child starts the same executable whatever the
    // working directory or argv[0].
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env = {"DH_CRASH_PROBE_DIR=" + dataFolder.string(),
                                    "DH_CRASH_PROBE_MODE=" + mode};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The pointers are taken only once `env` is complete: growing the vector afterwards could move
    // its strings and leave these dangling. Both this array and argv must end with a null pointer.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=CrashProbe.*";
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's test output would otherwise mix with that of the parent, including its failure
    // text.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // -1 serves as a wait status that no check accepts: its low seven bits are 127, which
    // WIFSIGNALED does not take for a signal and which differs from SIGSEGV.
    if (spawned != 0) return -1;
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}

// Parsing with exceptions turned off gives a discarded value for bad input, so callers test
// is_object() or is_array() instead of catching.
json ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return json::parse(in, nullptr, false);
}

// Runs a real report server beside the engine under test. The member order matters: the folder
// exists before the store that is built on its path, and the server, declared last, is destroyed
// before the store whose routes it serves.
class CrashReportUploadTest : public dh::test::EngineFixture {
  protected:
    CrashReportUploadTest() : store(serverFolder.Path()) {
        store.Mount(server.Routes(), "/crash/");
        // Port 0 lets the system pick a free port; BaseUrl() then carries the real one.
        server.Start("127.0.0.1", 0);
    }

    // The next start: a new engine on the same data folder uploads what is pending.
    void UploadAsTheNextStart(const std::string& url, const std::string& appId) {
        // The reporter is set up again after the restart, so the URL and application id come from
        // this start and not from the crashed process.
        RestartEngine();
        auto& reporter = CrashReporter::Instance();
        reporter.SetUploadUrl(url);
        reporter.SetAppId(appId);
        auto upload = reporter.UploadPendingReports();
        // Waits for the upload to finish, not to succeed, so the tests of refused uploads can use
        // the same helper.
        ASSERT_TRUE(StepUntil([&] { return upload->IsDone(); }));
    }

    json Listing() {
        auto request = HttpRequest::Get(server.BaseUrl() + "crash/")->Send();
        EXPECT_TRUE(StepUntil([&] { return request->IsDone(); }));
        EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
        return json::parse(request->Body(), nullptr, false);
    }

    std::vector<fs::path> Pending() { return CrashReporter::Instance().PendingReports(); }

    dh::test::TempFolder serverFolder;
    dh::devserver::CrashReportStore store;
    dh::devserver::DevServer server;
};

// Each case crashes a child on the shared data folder, inspects the single report, then uploads
// it. The upload has to empty the folder, or the next case would find two pending reports.
TEST_F(CrashReportUploadTest, AFatalErrorLeavesAReportThatTheNextStartUploads) {
    struct Case {
        std::string mode;
        int signal;  // what the child still dies of
        json cause;
    };
    // The exception case still dies of SIGABRT, yet its cause must name the exception type and
    // text instead of the signal.
    const Case cases[] = {
        {"segv", SIGSEGV, {{"kind", "signal"}, {"signal", "SIGSEGV"}, {"number", SIGSEGV}}},
        {"abort", SIGABRT, {{"kind", "signal"}, {"signal", "SIGABRT"}, {"number", SIGABRT}}},
        {"raise " + std::to_string(SIGBUS),
         SIGBUS,
         {{"kind", "signal"}, {"signal", "SIGBUS"}, {"number", SIGBUS}}},
        {"raise " + std::to_string(SIGFPE),
         SIGFPE,
         {{"kind", "signal"}, {"signal", "SIGFPE"}, {"number", SIGFPE}}},
        {"raise " + std::to_string(SIGILL),
         SIGILL,
         {{"kind", "signal"}, {"signal", "SIGILL"}, {"number", SIGILL}}},
        {"exception",
         SIGABRT,
         {{"kind", "exception"}, {"type", "std::runtime_error"}, {"what", "probe failure"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int status = RunProbe(TempDir(), c.mode);
        ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::vector<fs::path> pending = Pending();
        // Exactly one, also for the exception case, where the terminate and the abort signal that
        // follows it must not leave two reports.
        ASSERT_EQ(pending.size(), 1u);
        const json report = ReadJson(pending[0]);
        ASSERT_TRUE(report.is_object()) << pending[0];
        EXPECT_EQ(report["appId"], "probe-app");
        EXPECT_EQ(report["userId"], "probe-user");
        EXPECT_EQ(report["sceneData"]["RevisionHash"], "139b2efd6");
        EXPECT_EQ(report["cause"], c.cause);
        EXPECT_EQ(report["log"].back(), "[info] probe: about to crash by " + c.mode);
        EXPECT_FALSE(report["backtrace"].empty());

        UploadAsTheNextStart(server.BaseUrl() + "crash/", "deckhand-test");
        EXPECT_EQ(Pending(), std::vector<fs::path>{});
        const json list = Listing();
        // The store keeps the reports of earlier cases, so the list grows by one per round and the
        // newest is at the back.
        ASSERT_TRUE(list.is_array() && !list.empty()) << list;
        // The application id is that of the uploading start, while the user id stays the one
        // recorded at the crash ("probe-app" became "deckhand-test", "probe-user" did not change).
        EXPECT_EQ(list.back()["appId"], "deckhand-test");
        EXPECT_EQ(list.back()["userId"], "probe-user");
        EXPECT_EQ(list.back()["cause"], c.cause);
    }
    EXPECT_EQ(Listing().size(), std::size(cases));
}

TEST_F(CrashReportUploadTest, AReportTheServerDidNotAcceptStaysForTheNextStart) {
    // The low seven bits of a wait status hold the fatal signal; the mask drops the core-dump
    // flag. On Linux SIGSEGV is 11, and with a core dump the status is 139: 139 & 0x7f = 11.
    ASSERT_EQ(RunProbe(TempDir(), "segv") & 0x7f, SIGSEGV);
    const std::vector<fs::path> pending = Pending();
    ASSERT_EQ(pending.size(), 1u);

    // Starting and stopping a server yields a port that was free a moment ago and has no listener
    // now, so the upload cannot connect.
    dh::devserver::DevServer stopped;
    const int closedPort = stopped.Start("127.0.0.1", 0);
    stopped.Stop();
    UploadAsTheNextStart("http://127.0.0.1:" + std::to_string(closedPort) + "/crash/",
                         "deckhand-test");
    // Comparing the paths shows that the failed upload neither removed nor renamed the report.
    EXPECT_EQ(Pending(), pending);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "CrashReporter: upload of crash report " +
                                                     pending[0].filename().string() + " failed ("),
              1u);

    UploadAsTheNextStart(server.BaseUrl() + "crash/", "");  // refused: no application id
    EXPECT_EQ(Pending(), pending);
    // The refused report was not stored either, so the final count of one comes from the last
    // upload alone.
    EXPECT_EQ(Listing(), json::array());

    UploadAsTheNextStart(server.BaseUrl() + "crash/", "deckhand-test");
    EXPECT_EQ(Pending(), std::vector<fs::path>{});
    EXPECT_EQ(Listing().size(), 1u);
}

// Plants one good report and three files that must not be uploaded: JSON cut off midway, valid
// JSON with the wrong format value, and an unfinished ".part" file.
TEST_F(CrashReportUploadTest, TheUploadDemanglesTheBacktraceAndSetsDamagedFilesAside) {
    const fs::path folder = TempDir() / CrashReporter::kFolderName;
    fs::create_directories(folder);
    const json report = {
        {"format", CrashReporter::kReportFormat},
        {"userId", "u"},
        {"backtrace", {"./prog(_ZN2dh6engine4TestEv+0x12) [0x1]", "./prog(+0x34) [0x2]"}}};
    std::ofstream(folder / "20261224T150000Z-1.json") << report.dump();
    std::ofstream(folder / "20261224T150001Z-2.json") << "{\"format\": \"deckhand-crash-rep";
    std::ofstream(folder / "20261224T150001Z-4.json") << R"({"format": 1})";
    std::ofstream(folder / "20261224T150002Z-3.json.part") << "{";  // a writer that died midway

    UploadAsTheNextStart(server.BaseUrl() + "crash/", "deckhand-test");
    const json list = Listing();
    ASSERT_EQ(list.size(), 1u);
    // The listing has only found the entry; the backtrace is read from the full record, fetched by
    // the id that the store gave it.
    auto one =
        HttpRequest::Get(server.BaseUrl() + "crash/" + list[0]["id"].get<std::string>())->Send();
    ASSERT_TRUE(StepUntil([&] { return one->IsDone(); }));
    // The mangled _ZN2dh6engine4TestEv becomes dh::engine::Test() with its offset and address
    // kept; the frame without a symbol passes through unchanged.
    EXPECT_EQ(json::parse(one->Body())["report"]["backtrace"],
              json({"./prog(dh::engine::Test()+0x12) [0x1]", "./prog(+0x34) [0x2]"}));
    EXPECT_TRUE(fs::exists(folder / "20261224T150001Z-2.json.damaged"));
    EXPECT_TRUE(fs::exists(folder / "20261224T150001Z-4.json.damaged"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning,
                     "CrashReporter: 20261224T150001Z-2.json is not a crash report; moved aside"));
    // Files set aside no longer count as pending, so a later start does not try them again.
    EXPECT_EQ(Pending(), std::vector<fs::path>{});
}

}  // namespace
