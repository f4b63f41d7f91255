// `deckhand run` against a `deckhand serve` of packed demo content: a run whose Lua bundle
// cannot be downloaded reports it and fails instead of announcing a started game.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

// Packs the demo afresh for each test, serves the packed tree and runs a client against it, so a
// test can damage the tree in between. SetUp waits for the pack to finish, Serve starts a server
// that stays up and returns its address, and Run takes that address and blocks until the client
// has exited. All steps share one temporary folder, which holds the signing key, the packed tree
// and the client's data. Damage must be done after SetUp and before Run.
class RunCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
        DeckhandProcess pack({"pack", (SourceDir() / "demo").string(), packed().string(), "--key",
                              (folder.Path() / "key.pem").string()});
        pack.ReadRemainingLines();
        ASSERT_EQ(pack.Wait(), 0);
    }
    fs::path packed() const { return folder.Path() / "packed"; }

    // Serves the update tree; its base URL.
    std::string Serve(std::unique_ptr<DeckhandProcess>& serve) {
        // Port 0 lets the system pick a free port, so the real one is known only from the
        // announcement read below. The caller holds the process, which therefore outlives this
        // call.
        serve = std::make_unique<DeckhandProcess>(
            std::vector<std::string>{"serve", "--root", (packed() / "ServerData").string(),
                                     "--port", "0", "--no-gamecenter"});
        std::smatch match;
        const std::string line = serve->ReadLine();
        // The whole line must match; group 1 is the address with its closing slash. An unexpected
        // first line gives an empty string, which the caller has to check.
        if (!std::regex_match(line, match,
                              std::regex("serving .* on (http://127\\.0\\.0\\.1:[0-9]+/)")))
            return "";
        return match[1].str();
    }

    std::vector<std::string> Run(const std::string& server, int& exitCode) {
        DeckhandProcess run({"run", "--package", (packed() / "Package").string(), "--server",
                             server, "--public-key-file",
                             (packed() / "catalog_public_key.txt").string(), "--data",
                             (folder.Path() / "device").string(), "--fast", "--seconds", "30"});
        auto lines = run.ReadRemainingLines();
        exitCode = run.Wait();
        return lines;
    }

    TempFolder folder;
};

bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(prefix); });
}

TEST_F(RunCommandTest, MissingLuaBundleEndsTheRunWithAnError) {
    fs::remove(packed() / "ServerData" / "Android" / "lua.bundle");
    std::unique_ptr<DeckhandProcess> serve;
    const std::string server = Serve(serve);
    ASSERT_FALSE(server.empty());
    // Starts at -1 so that the expected 1 can only come from Run.
    int exitCode = -1;
    const auto lines = Run(server, exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(AnyStartsWith(lines, "GameMain.Start() reached"));
    EXPECT_EQ(serve->Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace dh::test
