// NetWork against real WebSocket peers over 127.0.0.1: a Beast peer in the test, an
// independent Python peer, and peers that misbehave.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "engine/testsupport/EngineFixture.h"
#include "session/NetFrame.h"
#include "session/NetWork.h"
#include "session/WebSocketService.h"
#include "session/testsupport/BeastPeer.h"
#include "session/testsupport/SelfSignedCertificate.h"

namespace dh::test {
namespace {

using engine::LogLevel;
using Mode = BeastPeer::Mode;

// A default `closeWith` stays empty, so the peer runs its sends and then only echoes or records.
// With a code set, the peer itself starts the close handshake after the sends.
BeastPeer::Options PeerOptions(Mode mode, std::vector<BeastPeer::Outgoing> sends = {},
                               std::optional<uint16_t> closeWith = {}) {
    BeastPeer::Options options;
    options.mode = mode;
    options.sends = std::move(sends);
    options.closeWith = closeWith;
    return options;
}

struct Delivery {
    uint16_t id;
    std::string payload;
};

// Drives one NetWork against a peer chosen by each test and records its three callbacks. The
// callbacks fire while frames are pumped, on the test's own thread, so the counters and the list
// need no lock.
class NetWorkTest : public EngineFixture {
  protected:
    NetWorkTest() {
        net.ReceiveMsgHandle = [this](uint16_t id, const std::string& payload) {
            deliveries.push_back({id, payload});
        };
        net.OnConnect = [this] { ++connects; };
        net.OnClosed = [this] { ++closes; };
    }
    // Puts the CA setting back to null here, because Settings is reached through a shared instance
    // and a path left there could carry over into a later test.
    ~NetWorkTest() override { Settings::Instance().Set("sessionTrustedCaFile", nullptr); }

    // Steps frames until `done`; between frames the network gets up to 5 ms.
    bool Pump(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // 2000 frames of at most 5 ms bound the network waiting at about 10 s, after which the
        // test fails instead of hanging.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            Step();
            WebSocketService::Instance().Wait(5);
        }
        // Evaluated once more because the last allowed frame may be the one that met the
        // condition.
        return done();
    }
    // Frames with up to 5 ms for the network between them, for what must not happen.
    void PumpFrames(int frames) {
        // The wait ends early when a completion is ready or nothing is pending, so 20 frames mean
        // at most about 100 ms of waiting, not a fixed delay.
        for (int frame = 0; frame < frames; ++frame) {
            Step();
            WebSocketService::Instance().Wait(5);
        }
    }
    bool LoggedPrefix(LogLevel level, std::string_view prefix) {
        return log.CountPrefix(level, prefix) > 0;
    }

    NetWork net;
    std::vector<Delivery> deliveries;
    int connects = 0;
    int closes = 0;
};

TEST_F(NetWorkTest, SendsFramesAndDeliversTheEchoedIdAndPayload) {
    BeastPeer peer(PeerOptions(Mode::Echo));
    net.Connecting(peer.Url());
    // Ordinary progress is logged at Error level too, so the level alone does not tell a failure.
    // Tests look for the "Error: " prefix instead.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Connecting..." + peer.Url()));
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Connected: " + peer.Url()));

    net.SendMessage(1001, "\x01\x02\x03\x04\x05");
    // The largest 16-bit id with no payload: the frame is the 11 header bytes alone.
    net.SendMessage(0xFFFF, "");
    ASSERT_TRUE(Pump([&] { return deliveries.size() == 2; }));
    // The first four bytes are a big-endian length that leaves itself out: 16 - 4 = 12, or 0x0C.
    // Four zero bytes, the id 0x03E9 (1001), one zero byte and the five payload bytes follow. The
    // size 16 is passed because the literal starts with a zero byte, where a plain conversion
    // would stop.
    EXPECT_EQ(peer.Received()[0],
              std::string("\0\0\0\x0C\0\0\0\0\x03\xE9\0\x01\x02\x03\x04\x05", 16));
    EXPECT_EQ(deliveries[0].id, 1001);
    EXPECT_EQ(deliveries[0].payload, "\x01\x02\x03\x04\x05");
    EXPECT_EQ(deliveries[1].id, 0xFFFF);
    EXPECT_EQ(deliveries[1].payload, "");
    EXPECT_EQ(net.sendCount, 2);
    EXPECT_EQ(net.receiveCount, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "Receive Bytes (16): 00 00 00 0C 00 00 00 00 03 E9 00 "
                             "01 02 03 04 05"));
}

TEST_F(NetWorkTest, TheReceiveLogShowsOnlyTheFirst32BytesOfALargeFrame) {
    BeastPeer peer(PeerOptions(Mode::Echo));
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    net.SendMessage(7, std::string(1 << 20, 'x'));
    ASSERT_TRUE(Pump([&] { return deliveries.size() == 1; }));
    // The payload is 1048576 bytes, so the frame is 1048587 with its header, and its length field
    // holds 1048583, or 0x00100007, as the preview below shows.
    EXPECT_EQ(deliveries[0].payload.size(), 1u << 20);
    const auto infos = log.Messages(LogLevel::Info);
    ASSERT_EQ(infos.size(), 1u);
    // The 11 header bytes, then 21 of the payload's: 32 in all.
    std::string preview = "00 10 00 07 00 00 00 00 00 07 00";
    // The byte 78 is the letter x in hex, and 32 - 11 leaves room for 21 of them.
    for (int i = 0; i < 21; ++i) preview += " 78";
    EXPECT_EQ(infos[0], "Receive Bytes (1048587): " + preview + " ...");
}

TEST_F(NetWorkTest, TextIsLoggedAndCountedButNeverDelivered) {
    BeastPeer peer(
        PeerOptions(Mode::Record, {{false, "hello text"}, {true, NetFrame::Build(5, "p")}}));
    net.Connecting(peer.Url());
    // Messages keep their order on one connection, so once the binary frame is delivered the text
    // before it has been handled as well.
    ASSERT_TRUE(Pump([&] { return deliveries.size() == 1; }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Receive: hello text"));
    EXPECT_EQ(net.receiveCount, 2);
    EXPECT_EQ(deliveries[0].id, 5);
}

TEST_F(NetWorkTest, TruncatedFramesReadTheFieldsThatFit) {
    // The header without its last zero byte. The id sits at offsets 8 and 9 and a payload starts
    // at offset 11, so the frames below, of 0, 9, 10, 11 and 12 bytes, end around each of those
    // borders.
    const std::string header10("\0\0\0\x07\0\0\0\0\x12\x34", 10);
    BeastPeer peer(PeerOptions(Mode::Record, {{true, ""},
                                              {true, std::string("\0\0\0\x09\0\0\0\0\x12", 9)},
                                              {true, header10},
                                              {true, header10 + '\0'},
                                              {true, header10 + '\0' + 'Z'}}));
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return deliveries.size() == 5; }));
    // Nine bytes hold only half of the id, which then reads as 0 and not as 0x12. The last frame
    // still announces 7 bytes though 8 follow, and its Z is delivered all the same.
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {0, ""}, {0, ""}, {0x1234, ""}, {0x1234, ""}, {0x1234, "Z"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(deliveries[i].id, expected[i].first) << "frame " << i;
        EXPECT_EQ(deliveries[i].payload, expected[i].second) << "frame " << i;
    }
}

TEST_F(NetWorkTest, APeerCloseIsLoggedAndReachesOnClosed) {
    BeastPeer peer(PeerOptions(Mode::Record, {}, 1001));
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return LoggedPrefix(LogLevel::Error, "Closed: "); }));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Closed: StatusCode: EndpointUnavailable, Reason: peer closes"));
    // A close started by the peer runs OnClosed, unlike the client's own close in the next test.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Error: "), 0u);
}

TEST_F(NetWorkTest, OwnCloseIsLoggedAsNormalClosure) {
    BeastPeer peer(PeerOptions(Mode::Echo));
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    net.Close();
    ASSERT_TRUE(Pump([&] { return LoggedPrefix(LogLevel::Error, "Closed: "); }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Closed: StatusCode: NormalClosure, Reason: "));
    // The client's own close is logged but does not run OnClosed, so scripts hear only of
    // connections they did not end themselves.
    EXPECT_EQ(closes, 0);
}

TEST_F(NetWorkTest, ErrorsReachTheScriptsThroughOnClosed) {
    struct Case {
        const char* name;
        BeastPeer::Options options;
    };
    std::vector<Case> cases;
    cases.push_back({"closed mid-frame", PeerOptions(Mode::CloseMidFrame)});
    // One byte more than 4 MiB, 4194305 in all, so the message must fail as a whole and deliver
    // nothing.
    cases.push_back({"oversized message",
                     PeerOptions(Mode::Record, {{true, std::string(4 * 1024 * 1024 + 1, 'o')}})});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the counter outlive a case. Without the reset, the first case's close would
        // end the second case's wait at once.
        log.Clear();
        closes = 0;
        BeastPeer peer(c.options);
        net.Connecting(peer.Url());
        ASSERT_TRUE(Pump([&] { return closes == 1; }));
        EXPECT_TRUE(LoggedPrefix(LogLevel::Error, "Error: "));
        EXPECT_TRUE(deliveries.empty());
        // Drops the failed connection before its peer is destroyed. The callbacks set on `net`
        // stay in place, and the next case counts on them.
        net.ClearEvent();
    }
}

TEST_F(NetWorkTest, ARefusedConnectionAndABadAddressReportAnError) {
    // The first address relies on nothing listening on port 1. The second fails on its scheme,
    // before any network work.
    for (const std::string address : {"ws://127.0.0.1:1/", "http://127.0.0.1/"}) {
        SCOPED_TRACE(address);
        closes = 0;
        net.Connecting(address);
        ASSERT_TRUE(Pump([&] { return closes == 1; }));
    }
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Error: not a ws:// or wss:// address: http://127.0.0.1/"));
}

TEST_F(NetWorkTest, APeerThatNeverAnswersTheUpgradeTimesOutInRealTime) {
    // The low time-out lets the failure arrive within the frames Pump allows.
    Settings::Instance().Set("sessionConnectTimeout", 1);
    BeastPeer peer(PeerOptions(Mode::Silent));
    net.Connecting(peer.Url());
    // True once TCP is accepted, so the clock jump below falls while the upgrade is still
    // unanswered.
    ASSERT_TRUE(Pump([&] { return peer.Accepted(); }));
    Step(30.0);  // engine time running ahead (a --fast run) does not end the attempt
    // Deadlines are checked against the service's steady clock, so the 30 s step counts for
    // nothing and these two frames add at most about 10 ms.
    PumpFrames(2);
    EXPECT_EQ(closes, 0);
    // An EXPECT, not an ASSERT, so that the setting is reset below even if the time-out never
    // comes.
    EXPECT_TRUE(Pump([&] { return closes == 1; }));
    Settings::Instance().Set("sessionConnectTimeout", nullptr);
    EXPECT_TRUE(LoggedPrefix(LogLevel::Error, "Error: the connection to 127.0.0.1:"));
    EXPECT_EQ(connects, 0);
}

TEST_F(NetWorkTest, ConnectingTwiceDetachesTheFirstConnection) {
    BeastPeer first(PeerOptions(Mode::Echo));
    BeastPeer second(PeerOptions(Mode::Record, {{true, NetFrame::Build(2, "second")}}));
    net.Connecting(first.Url());
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    net.SendMessage(1, "first");  // its echo is on the way when the first connection is dropped
    net.Connecting(second.Url());
    ASSERT_TRUE(Pump([&] { return deliveries.size() == 1; }));
    // Gives a late echo from the first peer time to show up. If its handlers were still attached,
    // a second delivery with id 1 would appear.
    PumpFrames(20);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].id, 2);
    EXPECT_EQ(connects, 2);
    // The replaced connection still ends with a proper close handshake, which the first peer sees,
    // while the client logs no "Closed: " line for it.
    EXPECT_TRUE(Pump([&] { return first.ClosedByClient(); }));
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Closed: "), 0u);
    EXPECT_EQ(net.address, second.Url());
}

TEST_F(NetWorkTest, ADiscardedConnectionNeverCallsBack) {
    BeastPeer peer(PeerOptions(Mode::Echo));
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    net.SendMessage(3, "echo me");
    net.ClearEvent();
    // The socket is gone at once, yet the message queued before it still reaches the peer, as the
    // next wait shows.
    EXPECT_FALSE(net.socket);
    ASSERT_TRUE(Pump([&] { return peer.Received().size() == 1; }));  // and echoed back
    PumpFrames(20);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Closed: "), 0u);
    EXPECT_EQ(net.receiveCount, 0);
}

// The independent peer checks the frame bytes and answers with text, an id of 0xFFFF and a
// frame too short to hold an id.
TEST_F(NetWorkTest, InteroperatesWithThePythonWebSocketsPeer) {
    const std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Standard error joins the pipe, so if the script fails to start, its first line of output
    // ends up in the failure message.
    const std::string command =
        python + " " + (SourceDir() / "session/tests/ws_peer.py").string() + " 2>&1";
    FILE* process = popen(command.c_str(), "r");
    ASSERT_TRUE(process);
    char line[256] = {};
    // Blocks until the peer prints its port or exits. Nothing can connect before the port is
    // known.
    const bool gotLine = fgets(line, sizeof line, process) != nullptr;
    int port = 0;
    if (!gotLine || std::sscanf(line, "PORT %d", &port) != 1) {
        // FAIL returns from the test, so the pipe is closed first.
        pclose(process);
        FAIL() << "the Python peer did not start: " << (gotLine ? line : "no output");
    }
    net.Connecting("ws://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    net.SendMessage(1001, "\x01\x02\x03\x04\x05");
    // Also stops on a close or an error, so a peer that rejects the frame fails the test at once
    // instead of after all of Pump's frames. The size check below then tells the two outcomes
    // apart.
    ASSERT_TRUE(Pump([&] {
        return deliveries.size() == 2 || closes || LoggedPrefix(LogLevel::Error, "Closed: ");
    }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Receive: frame ok"));
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].id, 65535);
    EXPECT_EQ(deliveries[0].payload, "hey");
    EXPECT_EQ(deliveries[1].id, 0);
    EXPECT_EQ(deliveries[1].payload, "");
    // One text message and two binary ones: text counts as received although it is not delivered.
    EXPECT_EQ(net.receiveCount, 3);
    net.Close();
    ASSERT_TRUE(Pump([&] { return LoggedPrefix(LogLevel::Error, "Closed: "); }));
    // Waits for the script to exit, so the connection has to be closed first. A nonzero exit
    // status fails the test.
    EXPECT_EQ(pclose(process), 0);
}

class SecureNetWorkTest : public NetWorkTest {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a certificate.
        ASSERT_TRUE(pair.Make(TempDir())) << "openssl could not make a certificate";
        cert = pair.cert;
    }
    // Setting the certificate file is what makes the peer speak TLS and its Url begin with wss.
    BeastPeer::Options TlsOptions() const {
        BeastPeer::Options options = PeerOptions(Mode::Echo);
        options.certFile = pair.cert;
        options.keyFile = pair.key;
        return options;
    }
    SelfSignedCertificate pair;
    std::filesystem::path cert;
};

TEST_F(SecureNetWorkTest, ASelfSignedServerIsRefusedWithoutTheTrustedCa) {
    BeastPeer peer(TlsOptions());
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return closes == 1; }));
    EXPECT_TRUE(LoggedPrefix(LogLevel::Error, "Error: TLS: certificate verify failed"));
    // Verification fails before the upgrade, so OnConnect never runs and the failure arrives
    // through OnClosed.
    EXPECT_EQ(connects, 0);
}

TEST_F(SecureNetWorkTest, ASelfSignedServerIsAcceptedWithTheTrustedCa) {
    // A self-signed certificate is its own issuer, so naming that same file as the CA is enough to
    // verify it.
    Settings::Instance().Set("sessionTrustedCaFile", cert.string());
    BeastPeer peer(TlsOptions());
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    net.SendMessage(9, "secure");
    ASSERT_TRUE(Pump([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0].payload, "secure");
}

TEST_F(SecureNetWorkTest, AMissingTrustedCaFileFailsWithItsName) {
    const std::string missing = (TempDir() / "missing-ca.pem").string();
    Settings::Instance().Set("sessionTrustedCaFile", missing);
    BeastPeer peer(TlsOptions());
    net.Connecting(peer.Url());
    ASSERT_TRUE(Pump([&] { return closes == 1; }));
    // An unreadable CA file ends the attempt with an error that names the path, not with a
    // connection that ignores the setting.
    EXPECT_TRUE(LoggedPrefix(LogLevel::Error, "Error: cannot load the trusted CA file " + missing));
}

TEST(NetFrameTest, BuildsTheHeaderOfAnEmptyMessage) {
    // The length 7 covers what follows the field: four zero bytes, two id bytes and one zero byte.
    // The two id bytes differ, which pins their order, high byte first.
    EXPECT_EQ(NetFrame::Build(0x0102, ""), std::string("\0\0\0\x07\0\0\0\0\x01\x02\0", 11));
}

}  // namespace
}  // namespace dh::test
