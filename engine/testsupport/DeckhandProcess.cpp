/*
 * Starts the executable with fork and exec, its stdout joined to a pipe whose read end the object
 * keeps. Tests read lines from that pipe and then end the child with Stop or Wait, which collect
 * its exit status once. The destructor kills a child that has not been waited for.
 */
#include "engine/testsupport/DeckhandProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "engine/testsupport/EngineFixture.h"

namespace dh::test {

namespace fs = std::filesystem;

DeckhandProcess::DeckhandProcess(std::vector<std::string> args) {
    int out[2];
    // Without a pipe no child is started: pid_ and out_ stay -1, so reads give nothing and Stop
    // and Wait return -1.
    if (pipe(out) != 0) return;
    const std::string exe = Executable().string();
    const std::string userData = userData_.Path().string();
    // argv points into exe and args, so both must stay alive until execv.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("XDG_DATA_HOME", userData.c_str(), 1);
        execv(exe.c_str(), argv.data());
        // Reached when execv fails; _exit skips the exit handlers inherited from the test process.
        _exit(127);
    }
    // While the parent held this write end, reads would never see the end of the output.
    close(out[1]);
    out_ = out[0];
}

DeckhandProcess::~DeckhandProcess() {
    if (pid_ > 0 && !exited_) Stop(SIGKILL);
    if (out_ >= 0) close(out_);
}

fs::path DeckhandProcess::Executable() {
    const fs::path build = std::getenv("DH_BINARY_DIR")
                               ? BinaryDir()
                               : fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    return build / "app" / "deckhand";
}

std::string DeckhandProcess::ReadLine() {
    std::string line;
    // Reading single bytes leaves whatever follows the newline in the pipe for the next call.
    char c;
    while (out_ >= 0 && read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

std::vector<std::string> DeckhandProcess::ReadRemainingLines() {
    std::vector<std::string> lines;
    std::string line;
    char c;
    while (out_ >= 0 && read(out_, &c, 1) == 1) {
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

int DeckhandProcess::Stop(int signal) {
    // A child already waited for is not signalled, since its pid may belong to another process by
    // then.
    if (pid_ <= 0 || exited_) return -1;
    kill(pid_, signal);
    return Wait();
}

int DeckhandProcess::Wait() {
    if (pid_ <= 0 || exited_) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace dh::test
