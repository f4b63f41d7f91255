#pragma once
// The build tree's `deckhand` executable run as a child process, its stdout readable line by
// line (tests of the commands that serve or play). The child's user data folder ($XDG_DATA_HOME)
// is a temporary folder of its own, so a test never writes into the user's.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testsupport/EngineFixture.h"

namespace dh::test {

class DeckhandProcess {
  public:
    explicit DeckhandProcess(std::vector<std::string> args);
    ~DeckhandProcess();  // kills the process if it still runs
    DeckhandProcess(const DeckhandProcess&) = delete;
    DeckhandProcess& operator=(const DeckhandProcess&) = delete;

    // <build>/app/deckhand (test binaries live one folder below the build tree).
    static std::filesystem::path Executable();

    // The next stdout line without its line end; "" at the end of the output.
    std::string ReadLine();
    // Every remaining stdout line, to the end of the output (blank lines included).
    std::vector<std::string> ReadRemainingLines();
    // Sends the signal, then waits; the exit status.
    int Stop(int signal);
    // Waits for the process to end: its exit code, or 128 + the signal that ended it.
    int Wait();

  private:
    TempFolder userData_;
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

}  // namespace dh::test
