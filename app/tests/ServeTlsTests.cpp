// `deckhand serve --tls-cert/--tls-key` as a real process speaks TLS only: NetWork (certificate
// and host name checked, the self-signed certificate trusted through sessionTrustedCaFile)
// pings its card mode over wss://; a certificate without a usable key is refused at start.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "core/Settings.h"
#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"
#include "session/NetWork.h"
#include "session/WebSocketService.h"
#include "session/testsupport/SelfSignedCertificate.h"

namespace dh::test {
namespace {

// Checks a TLS server process from both sides: a client that trusts its certificate gets an answer
// over the encrypted socket, and a bad certificate and key pairing ends the process with an error.
// Each test starts from a newly made certificate pair. The client runs inside the test process, so
// its callbacks arrive only while Pump steps the engine and the socket service.
constexpr uint16_t kPing = 1, kPong = 2;  // demo/CardMode/message_ids.csv

class ServeTlsTest : public EngineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(DeckhandProcess::Executable())) << "deckhand not built";
        ASSERT_TRUE(pair.Make(TempDir())) << "openssl could not make a certificate";
    }
    // Settings is one instance for the whole process, so a path left here would reach later tests
    // after this certificate's folder is gone. It also runs when an assertion ended the test
    // early.
    void TearDown() override { Settings::Instance().Set("sessionTrustedCaFile", nullptr); }
    // Runs at most 2000 frames and stops as soon as done holds. The condition is tested before
    // each frame and once more at the end, so the last frame's effect still counts; it may be
    // called again after returning true and must not change anything.
    bool Pump(const std::function<bool()>& done) {
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            Step();
            WebSocketService::Instance().Wait(5);
        }
        return done();
    }
    SelfSignedCertificate pair;
    TempFolder root;
};

TEST_F(ServeTlsTest, TheCardModeAnswersOverWss) {
    DeckhandProcess serve({"serve", "--root", root.Path().string(), "--port", "0", "--tls-cert",
                           pair.cert.string(), "--tls-key", pair.key.string()});
    const std::regex announced(R"(card mode on (wss://127\.0\.0\.1:[0-9]+/cardmode))");
    std::smatch match;
    std::string line;
    bool https = false;
    // Only lines before the card mode's are searched for the https address, so the server has to
    // announce that one first.
    while (!(line = serve.ReadLine()).empty() && !std::regex_match(line, match, announced))
        https = https || line.find(" on https://127.0.0.1:") != std::string::npos;
    ASSERT_FALSE(line.empty()) << "no wss:// card mode announced";
    EXPECT_TRUE(https);

    // Set before Connecting, since the self-signed certificate is trusted only through this
    // setting.
    Settings::Instance().Set("sessionTrustedCaFile", pair.cert.string());
    NetWork net;
    int connects = 0, closes = 0;
    std::vector<uint16_t> received;
    net.OnConnect = [&] { ++connects; };
    net.OnClosed = [&] { ++closes; };
    net.ReceiveMsgHandle = [&](uint16_t id, const std::string&) { received.push_back(id); };
    net.Connecting(match[1].str());
    // A close also ends the wait, so a failed handshake is reported at once by the next check
    // instead of after all frames.
    ASSERT_TRUE(Pump([&] { return connects == 1 || closes > 0; }));
    ASSERT_EQ(connects, 1) << "the TLS connection did not open";
    net.SendMessage(kPing, "");
    ASSERT_TRUE(Pump([&] { return !received.empty(); }));
    EXPECT_EQ(received.front(), kPong);
    // The callbacks refer to the counters above, which are destroyed before net because net was
    // declared first; the handlers are cleared while those still exist.
    net.ClearEvent();
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
}

TEST_F(ServeTlsTest, ACertificateWithoutItsKeyIsRefused) {
    SelfSignedCertificate other;
    // A separate folder keeps the second pair's files apart from the first's.
    const TempFolder otherFolder;
    ASSERT_TRUE(other.Make(otherFolder.Path()));
    struct Case {
        const char* name;
        std::vector<std::string> tls;
    };
    const Case cases[] = {
        {"no key", {"--tls-cert", pair.cert.string()}},
        {"another certificate's key",
         {"--tls-cert", pair.cert.string(), "--tls-key", other.key.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"serve", "--root", root.Path().string(), "--port", "0"};
        args.insert(args.end(), c.tls.begin(), c.tls.end());
        DeckhandProcess serve(args);
        // No signal is sent here: the loop ends when the refused server closes its output by
        // exiting, and Wait then gives its own exit code.
        for (std::string line = serve.ReadLine(); !line.empty(); line = serve.ReadLine())
            EXPECT_EQ(line.find("serving "), std::string::npos) << line;
        EXPECT_NE(serve.Wait(), 0);
    }
}

}  // namespace
}  // namespace dh::test
