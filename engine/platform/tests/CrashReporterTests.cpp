// The crash reporter's report format and log ring, written in-process through the same writer
// the fatal-error handlers use (the crashes themselves are tested in boot/tests).
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/platform/CrashReporter.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"

using dh::engine::CrashReporter;
using dh::engine::CrashReporterLogRing;
using dh::engine::LogLevel;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The literal is parsed as a whole JSON document, so a missing quote, a broken escape or invalid
// UTF-8 throws and fails the calling test.
std::string Decoded(std::string_view encoded) {
    return json::parse(encoded).get<std::string>();
}

// The text goes into a buffer of exactly capacity bytes, which is then cut to the count
// EncodeJsonString returns. What is left is the literal itself, with its two quotes.
std::string Encoded(std::string_view text, size_t capacity) {
    std::string out(capacity, '\0');
    out.resize(dh::engine::EncodeJsonString(text, out.data(), capacity));
    return out;
}

json ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return json::parse(in);  // throws (fails the test) on anything but valid JSON
}

TEST(CrashReporterLogRing, KeepsTheLastLinesOldestFirst) {
    auto ring = std::make_unique<CrashReporterLogRing>();
    const size_t total = CrashReporterLogRing::kCapacity + 50;
    for (size_t i = 0; i < total; ++i)
        ring->Push(i % 2 ? LogLevel::Warning : LogLevel::Info, "line " + std::to_string(i));
    ASSERT_EQ(ring->Size(), CrashReporterLogRing::kCapacity);
    EXPECT_EQ(Decoded(ring->Encoded(0)), "[info] line 50");
    EXPECT_EQ(Decoded(ring->Encoded(1)), "[warning] line 51");
    EXPECT_EQ(Decoded(ring->Encoded(CrashReporterLogRing::kCapacity - 1)),
              "[warning] line " + std::to_string(total - 1));
}

TEST(CrashReporterLogRing, ALongLineIsCutToItsSlotAndStaysValid) {
    auto ring = std::make_unique<CrashReporterLogRing>();
    ring->Push(LogLevel::Error, std::string(3000, '"'));  // every character doubles when encoded
    const std::string_view encoded = ring->Encoded(0);
    // The slot size limits the encoded form, quotes and backslashes included, not the text that
    // was pushed.
    EXPECT_LE(encoded.size(), CrashReporterLogRing::kLineBytes);
    const std::string line = Decoded(encoded);
    EXPECT_TRUE(line.starts_with("[error] \"\"\""));
    // A line cut far too short would pass the checks above. More than 400 characters, 8 of them
    // the prefix, means that at least 393 quotes were kept, which take 786 encoded bytes.
    EXPECT_GT(line.size(), 400u);
}

struct EncodeCase {
    const char* name;
    std::string text;
    size_t capacity;
    std::string decoded;  // what the encoded literal reads back as
};

TEST(CrashReporterEncoding, WritesValidJsonStringsForAnyText) {
    // Each byte that is not valid UTF-8 reads back as one U+FFFD (EF BF BD), so the three bytes of
    // a surrogate half give three of them. The capacities of the two cut cases count the enclosing
    // quotes: in 2 + 2 + 3 + 2 the last 2 bytes are too few for the 3-byte second character, and
    // in 2 + 4 one byte is left after abc where the escaped quote needs two. In both the unit is
    // dropped whole, never split.
    const EncodeCase cases[] = {
        {"plain", "abc", 64, "abc"},
        {"escapes", "a\"b\\c\nd\te\r", 64, "a\"b\\c\nd\te\r"},
        {"control characters", std::string("x\x01y\x1f", 4), 64, std::string("x\x01y\x1f", 4)},
        {"multi-byte UTF-8", "加载 ✓ 😀", 64, "加载 ✓ 😀"},
        {"invalid UTF-8",
         "a\xff"
         "b\xc3",
         64,
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"surrogate half", "\xed\xa0\x80", 64, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut before a whole character", "ab加载", 2 + 2 + 3 + 2, "ab加"},
        {"cut before an escape", "abc\"", 2 + 4, "abc"},
        {"empty", "", 2, ""},
    };
    for (const EncodeCase& c : cases) {
        // Puts the name of the case into the message of any failure below, including those inside
        // the helpers.
        SCOPED_TRACE(c.name);
        const std::string encoded = Encoded(c.text, c.capacity);
        EXPECT_LE(encoded.size(), c.capacity);
        EXPECT_EQ(Decoded(encoded), c.decoded);
    }
}

// Only a mangled name between the bracket and the offset is replaced. A plain C name, a bare
// offset, a name that starts with _Z but does not demangle, and a line with no brackets all come
// back unchanged.
TEST(CrashReporterDemangling, DemanglesTheSymbolOfABacktraceLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"./prog(_ZN2dh6engine4TestEv+0x12) [0x55d0c1]",
         "./prog(dh::engine::Test()+0x12) [0x55d0c1]"},
        {"/lib/libc.so.6(abort+0x2) [0x7f00]", "/lib/libc.so.6(abort+0x2) [0x7f00]"},
        {"./prog(+0x1234) [0x55d0c1]", "./prog(+0x1234) [0x55d0c1]"},
        {"./prog(_Znot_a_symbol+0x1) [0x1]", "./prog(_Znot_a_symbol+0x1) [0x1]"},
        {"./prog [0x55d0c1]", "./prog [0x55d0c1]"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(CrashReporter::DemangleFrame(line), expected) << line;
}

class CrashReporterTest : public dh::test::EngineFixture {
  protected:
    // Fills in every setting the report tests look for and installs the reporter, so that a report
    // written afterwards can be compared with these values.
    CrashReporter& Configured() {
        auto& reporter = CrashReporter::Instance();
        reporter.SetUploadUrl("http://127.0.0.1:9/crash/");
        reporter.SetAppId("app-7");
        reporter.SetSceneData("RevisionHash", "139b2efd6");
        reporter.SetSceneData("APK BuildTime", "2024-09-03T15:55:43");
        reporter.SetUserId("user-1");
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(reporter.Install(error)) << error;
        return reporter;
    }
};

TEST_F(CrashReporterTest, AReportHoldsTheSettingsSceneDataUserLogAndBacktrace) {
    CrashReporter& reporter = Configured();
    dh::engine::Log::Warning("before the \"crash\"");
    // The cause is passed as finished JSON text and must appear in the report as an object, not as
    // a quoted string.
    const fs::path file =
        reporter.WriteReport(R"({"kind":"signal","signal":"SIGSEGV","number":11})");
    ASSERT_FALSE(file.empty());

    EXPECT_EQ(file.parent_path(), TempDir() / "crash-reports");
    // The name is a UTC time stamp and the process id, such as 20240903T155543Z-1234.json. The
    // first report of a second has nothing added to it.
    EXPECT_TRUE(
        std::regex_match(file.filename().string(),
                         std::regex(R"(\d{8}T\d{6}Z-)" + std::to_string(getpid()) + R"(\.json)")))
        << file;
    const json report = ReadJson(file);
    EXPECT_EQ(report["format"], CrashReporter::kReportFormat);
    EXPECT_EQ(report["appId"], "app-7");
    EXPECT_EQ(report["uploadUrl"], "http://127.0.0.1:9/crash/");
    EXPECT_EQ(report["userId"], "user-1");
    // nlohmann::json turns a list of pairs that start with a string into an object, so this
    // compares the whole sceneData object and an extra key would fail too.
    EXPECT_EQ(report["sceneData"],
              json({{"RevisionHash", "139b2efd6"}, {"APK BuildTime", "2024-09-03T15:55:43"}}));
    EXPECT_EQ(report["pid"], getpid());
    EXPECT_TRUE(std::regex_match(report["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_EQ(report["cause"], json({{"kind", "signal"}, {"signal", "SIGSEGV"}, {"number", 11}}));
    ASSERT_TRUE(report["log"].is_array());
    // Only the last entry is compared, so lines logged before this one do not matter. Its quotes
    // must survive the trip through the ring and the report.
    EXPECT_EQ(report["log"].back(), "[warning] before the \"crash\"");
    ASSERT_TRUE(report["backtrace"].is_array());
    // Without this check an empty backtrace would pass the loop below unnoticed.
    ASSERT_FALSE(report["backtrace"].empty());
    for (const json& frame : report["backtrace"]) EXPECT_TRUE(frame.is_string());
}

TEST_F(CrashReporterTest, EveryChangeIsInTheNextReport) {
    CrashReporter& reporter = Configured();
    const fs::path first = reporter.WriteReport(R"({"kind":"terminate"})");
    reporter.SetUserId("user-2");
    // Setting a key again replaces its value. The stray byte FF is not valid UTF-8 and must come
    // out as U+FFFD, or the report could not be parsed.
    reporter.SetSceneData("RevisionHash", "bad \xff text");
    const fs::path second = reporter.WriteReport(R"({"kind":"terminate"})");
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);  // two reports in the same second keep their own files
    // The change of user must not reach a report that is already on disk.
    EXPECT_EQ(ReadJson(first)["userId"], "user-1");
    const json report = ReadJson(second);
    EXPECT_EQ(report["userId"], "user-2");
    EXPECT_EQ(report["sceneData"]["RevisionHash"], "bad \xEF\xBF\xBD text");
    // Both files count as pending, and the comparison expects them in the order they were written.
    EXPECT_EQ(reporter.PendingReports(), (std::vector<fs::path>{first, second}));
}

// Lines reach the ring through the engine log, without a call to Install() here. Of 300 lines the
// ring keeps the last 200, which are steps 100 to 299.
TEST_F(CrashReporterTest, TheLogRingFollowsTheEngineLog) {
    auto& reporter = CrashReporter::Instance();
    for (int i = 0; i < 300; ++i) dh::engine::Log::Info("step " + std::to_string(i));
    const CrashReporterLogRing& lines = reporter.LogLines();
    ASSERT_EQ(lines.Size(), CrashReporterLogRing::kCapacity);
    EXPECT_EQ(Decoded(lines.Encoded(0)), "[info] step 100");
    EXPECT_EQ(Decoded(lines.Encoded(lines.Size() - 1)), "[info] step 299");
}

TEST_F(CrashReporterTest, InstallReportsAFolderThatCannotBeMade) {
    // A regular file stands where the data folder should be, so no folder can be made below it.
    // Unlike removed write permission, this also fails for root.
    std::ofstream(TempDir() / "file") << "x";
    dh::engine::Device::SetPersistentDataPath((TempDir() / "file").string());
    std::string error;
    auto& reporter = CrashReporter::Instance();
    EXPECT_FALSE(reporter.Install(error));
    EXPECT_NE(error.find("cannot create the report folder"), std::string::npos) << error;
    EXPECT_FALSE(reporter.IsInstalled());
}

TEST_F(CrashReporterTest, TheHandlersAreGivenBackWhenTheEngineEnds) {
    // sigaction with a null new action only reads the current handler and changes nothing.
    const auto handlerOf = [](int signal) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        return action.sa_handler;
    };
    // Both handlers are recorded before the reporter is installed. The end of the test compares
    // with these and not with the system defaults, since the test process may have handlers of its
    // own.
    const auto before = handlerOf(SIGSEGV);
    const std::terminate_handler terminateBefore = std::get_terminate();
    EXPECT_TRUE(Configured().IsInstalled());
    EXPECT_NE(handlerOf(SIGSEGV), before);
    EXPECT_NE(std::get_terminate(), terminateBefore);
    // Ends the running engine, which must uninstall the reporter and put both earlier handlers
    // back.
    RestartEngine();
    EXPECT_FALSE(CrashReporter::Instance().IsInstalled());
    EXPECT_EQ(handlerOf(SIGSEGV), before);
    EXPECT_EQ(std::get_terminate(), terminateBefore);
}

}  // namespace
