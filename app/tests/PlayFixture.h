#pragma once
// `deckhand play --fast` as a child process into the test's own output folder (with its own
// signing key), with extra options, read to the end of its output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {

class PlayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(DeckhandProcess::Executable())) << "deckhand not built";
    }

    // The exit code; the output lines go to `lines`.
    int Play(std::vector<std::string> extra, std::vector<std::string>& lines) {
        std::vector<std::string> args{"play",      "--fast",
                                      "--seconds", "20",
                                      "--out",     (out.Path() / "content").string(),
                                      "--key",     (out.Path() / "key.pem").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        DeckhandProcess process(args);
        lines = process.ReadRemainingLines();
        return process.Wait();
    }

    TempFolder out;
};

}  // namespace dh::test
