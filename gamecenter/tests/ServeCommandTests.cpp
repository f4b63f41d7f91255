// The client against the game-center service of a real `deckhand serve` process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/tests/GameCenterFixture.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

// `deckhand serve` as a child process; its stdout lines name the URLs it serves.
class ServeProcess {
public:
    explicit ServeProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string exe = Executable().string();
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~ServeProcess() {
        if (pid_ > 0 && !exited_) Stop();
        if (out_ >= 0) close(out_);
    }
    static fs::path Executable() { return BinaryDir() / "app" / "deckhand"; }

    std::string ReadLine() {
        std::string line;
        char c;
        while (read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }
    // Terminates the process; its exit status.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

class ServeCommandTest : public GameCenterFixture {
protected:
    // Starts `deckhand serve` with the game center under "/gc/"; its base URL, or "" on failure.
    std::string StartServe(std::unique_ptr<ServeProcess>& serve) {
        serve = std::make_unique<ServeProcess>(std::vector<std::string>{
            "serve", "--root", TempDir().string(), "--gamecenter", "/gc/", "--gamecenter-db",
            (TempDir() / "serve.sqlite3").string(), "--candy", "90"});
        const std::string files = serve->ReadLine();
        const std::string gameCenter = serve->ReadLine();
        const std::string lead = "game center on ", route = "user";
        if (!gameCenter.starts_with(lead + "http://127.0.0.1:") || !gameCenter.ends_with("/gc/" + route)) return {};
        return gameCenter.substr(lead.size(), gameCenter.size() - lead.size() - route.size());
    }
};

TEST_F(ServeCommandTest, DeviceLoginAndCandyPurchaseAgainstTheServeCommand) {
    if (!fs::exists(ServeProcess::Executable())) GTEST_SKIP() << "deckhand not built";
    std::unique_ptr<ServeProcess> serve;
    const std::string base = StartServe(serve);
    ASSERT_FALSE(base.empty());
    Proto::mServerList()["Server_game"] = base;

    ASSERT_TRUE(DeviceLogin());
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 90);
    int done = 0;
    ProtoLogin::MessageArgs args{{"purchaseID", "101"}, {"plat", "1"}};  // one potion for 30 candy
    Login().Call_UserMessage([&] { done = 1; }, [&] { done = 2; }, 20, 1, "buyItemFormShop", &args, nullptr);
    ASSERT_TRUE(StepUntil([&] { return done != 0; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 60);
    EXPECT_EQ(serve->Stop(), 0);

    // The account, its session and its items outlive the process.
    const std::string restarted = StartServe(serve);
    ASSERT_FALSE(restarted.empty());
    Proto::mServerList()["Server_game"] = restarted;
    done = 0;
    Login().Call_CheckSession([&] { done = 1; }, [&] { done = 2; });
    ASSERT_TRUE(StepUntil([&] { return done != 0; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 60);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001)->Num(), 1);
}

}  // namespace
}  // namespace dh::test
