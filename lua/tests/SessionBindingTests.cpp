// The session's classes from Lua: the card records encode to the bytes of the compiled
// messages and of the pb module, and NetWork runs a session against a Beast peer on loopback
// with Lua callbacks.
#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"
#include "quorvo.pb.h"
#include "session/NetFrame.h"
#include "session/WebSocketService.h"
#include "session/testsupport/BeastPeer.h"

namespace dh::test {
namespace {

// The build supplies the directory; the schema files for the pb module are read from it.
const std::string kProtoDir = DH_SESSION_PROTO_DIR;

class SessionBindingTest : public EngineFixture {
  protected:
    SessionBindingTest() {
        lua::SetUpScriptEnvironment(env);
        // Defines the deepEqual function the test chunks call. A fatal assertion can't be used in
        // a constructor, so a failure here is recorded and the test still runs.
        EXPECT_TRUE(RunLua(env, kDeepEqual));
    }
    // The length is taken along because encoded messages may contain zero bytes, and the copy is
    // made before the pop, after which Lua may free the text. A global that is not a string or
    // number gives an empty text.
    std::string GlobalString(const char* name) {
        lua_getglobal(env.L(), name);
        size_t size = 0;
        const char* s = lua_tolstring(env.L(), -1, &size);
        std::string out = s ? std::string(s, size) : std::string();
        lua_pop(env.L(), 1);
        return out;
    }
    // An unset global reads as 0, which lets a test wait for a callback to set one.
    lua_Integer GlobalInteger(const char* name) {
        lua_getglobal(env.L(), name);
        const lua_Integer value = lua_tointeger(env.L(), -1);
        lua_pop(env.L(), 1);
        return value;
    }
    // Gives up after 2000 frames, so a lost message fails the test instead of hanging it. The
    // condition is asked once more at the end, so one that comes true in the last frame counts; it
    // must therefore bear repeated calls.
    bool Pump(const std::function<bool()>& done) {
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            Step();
            WebSocketService::Instance().Wait(5);
        }
        return done();
    }

    // As a member of the derived fixture it is closed before the engine fixture below it is torn
    // down.
    lua::LuaEnv env;
};

TEST_F(SessionBindingTest, RecordsEncodeToTheBytesOfTheCompiledMessages) {
    // The second card leaves out pokertype and must come back with 0. The score 9000000000 is
    // beyond 32 bits, so a narrowed field would show. The round trip compares with back, not hand,
    // because decoding fills in defaults that hand lacks.
    ASSERT_TRUE(RunLua(env, R"(
        local card = qvpokerinfo.New()
        assert(card.pokerid == 0 and card.editionsid == 0)
        card.pokerid, card.pokertype, card.color, card.value = 12, 1, 4, 13
        card.enhancedid, card.editionsid = 3, 2
        cardBytes = qvpokerinfo.Encode(card)
        hand = { pokers = { card, { pokerid = 7, color = 1, value = 2 } }, pokertype = 2,
                 pokertypelvl = 3, getscore = 9000000000, leftpokers = { { pokerid = 40 } },
                 leftDealNum = 1, leftAbandonNum = 2, leftpokersNum = 30 }
        handBytes = outpokerinfos.Encode(hand)
        local back = outpokerinfos.Decode(handBytes)
        assert(back.pokers[2].value == 2 and back.pokers[2].pokertype == 0)
        assert(back.getscore == 9000000000 and back.leftpokers[1].pokerid == 40)
        assert(deepEqual(outpokerinfos.Decode(outpokerinfos.Encode(back)), back))
        money = { roundstartmoney = 4, curroundmoney = 10, leftdealnum = 2, getmoney = 6 }
        moneyBytes = roundmoneyinfo.Encode(money)
        assert(deepEqual(roundmoneyinfo.Decode(moneyBytes), money))
    )"));
    quorvo::qvpokerinfo card;
    card.set_pokerid(12);
    card.set_pokertype(1);
    card.set_color(4);
    card.set_value(13);
    card.set_enhancedid(3);
    card.set_editionsid(2);
    // Compared byte for byte, while the larger records are parsed by the compiled classes and
    // checked by field.
    EXPECT_EQ(GlobalString("cardBytes"), card.SerializeAsString());

    quorvo::outpokerinfos hand;
    ASSERT_TRUE(hand.ParseFromString(GlobalString("handBytes")));
    // Fatal, because reading card 1 below would be out of range with fewer cards.
    ASSERT_EQ(hand.pokers_size(), 2);
    EXPECT_EQ(hand.pokers(0).SerializeAsString(), card.SerializeAsString());
    EXPECT_EQ(hand.pokers(1).value(), 2);
    EXPECT_EQ(hand.getscore(), 9000000000);
    EXPECT_EQ(hand.leftpokers(0).pokerid(), 40);
    EXPECT_EQ(hand.leftpokersnum(), 30);

    quorvo::roundmoneyinfo money;
    ASSERT_TRUE(money.ParseFromString(GlobalString("moneyBytes")));
    EXPECT_EQ(money.curroundmoney(), 10);
    EXPECT_EQ(money.getmoney(), 6);
}

TEST_F(SessionBindingTest, RecordsAgreeWithThePbModule) {
    // The schemas go in as globals, so their quotes and line breaks need no escaping in the chunk.
    lua::Push(env.L(), ReadFile(kProtoDir + "/common.proto"));
    lua_setglobal(env.L(), "COMMON_PROTO");
    lua::Push(env.L(), ReadFile(kProtoDir + "/quorvo.proto"));
    lua_setglobal(env.L(), "QUORVO_PROTO");
    // The same hand takes two ways: through pb alone, and through pb into the record's Decode and
    // Encode and back through pb. Equal tables at the end show that neither side of the record
    // loses or adds anything.
    ASSERT_TRUE(RunLua(env, R"(
        local pb = require("pb")
        assert(pb.loadproto(COMMON_PROTO, "common.proto"))
        assert(pb.loadproto(QUORVO_PROTO, "quorvo.proto"))
        local hand = { pokers = { { pokerid = 5, value = 9 } }, getscore = 77, leftDealNum = 3 }
        local viaPb = pb.decode("quorvo.outpokerinfos", pb.encode("quorvo.outpokerinfos", hand))
        local fast = outpokerinfos.Decode(pb.encode("quorvo.outpokerinfos", hand))
        assert(fast.pokers[1].value == 9 and fast.getscore == 77 and fast.leftDealNum == 3)
        local back = pb.decode("quorvo.outpokerinfos", outpokerinfos.Encode(fast))
        assert(deepEqual(back, viaPb))
    )"));
}

TEST_F(SessionBindingTest, BytesThatAreNotARecordDecodeToNilAndAnError) {
    // Bad bytes are an expected outcome and come back as nil with a message, while a wrong
    // argument type to Encode raises an error.
    ASSERT_TRUE(RunLua(env, R"(
        local record, err = qvpokerinfo.Decode("\255\255\255")
        assert(record == nil)
        assert(err == "not a quorvo.qvpokerinfo message", err)
        assert(not pcall(qvpokerinfo.Encode, 5))
    )"));
}

TEST_F(SessionBindingTest, AScriptRunsASessionWithLuaCallbacks) {
    BeastPeer::Options options;
    options.mode = BeastPeer::Mode::Echo;
    BeastPeer peer(options);
    lua::Push(env.L(), peer.Url());
    lua_setglobal(env.L(), "URL");
    // The callbacks are set before Connecting, so the first connection finds them. Once connected
    // the script sends id 1001, the peer echoes it, and the receive callback stores the id and the
    // decoded value in globals for the test to read.
    ASSERT_TRUE(RunLua(env, R"(
        net = NetWork.New()
        assert(net.address == "ws://127.0.0.1:8080" and net.sendCount == 0 and not net.socket)
        received = {}
        net.OnConnect = function()
            connected = true
            net:SendMessage(1001, qvpokerinfo.Encode({ pokerid = 21, value = 8 }))
        end
        net.ReceiveMsgHandle = function(id, payload)
            gotId = id
            gotValue = qvpokerinfo.Decode(payload).value
        end
        net.OnClosed = function() closedCalls = (closedCalls or 0) + 1 end
        net:Connecting(URL)
        assert(net.address == URL and net.socket)
    )"));
    ASSERT_TRUE(Pump([&] { return GlobalInteger("gotId") != 0; }));
    EXPECT_EQ(GlobalInteger("gotId"), 1001);
    EXPECT_EQ(GlobalInteger("gotValue"), 8);
    // One message each way has been counted so far. The handler is then replaced by one that
    // fails, and the echo of the next message sets it off.
    ASSERT_TRUE(RunLua(env, R"(
        assert(net.sendCount == 1 and net.receiveCount == 1)
        net.ReceiveMsgHandle = function() error("handler failed") end
        net:SendMessage(2, "")
    )"));
    // The script's error must end as a log entry carrying the callback's name, not escape into the
    // frame loop.
    ASSERT_TRUE(Pump([&] {
        return log.CountPrefix(engine::LogLevel::Error, "NetWork.ReceiveMsgHandle: ") > 0;
    }));
    // SendMessage is passed as a plain function, so net is given by hand as its receiver.
    // ClearEvent drops the socket without calling OnClosed, which is why closedCalls is still nil.
    ASSERT_TRUE(RunLua(env, R"(
        assert(not pcall(net.SendMessage, net, 70000, ""))
        assert(not pcall(function() net.sendCount = 5 end))
        net:ClearEvent()
        assert(not net.socket and closedCalls == nil)
    )"));
}

}  // namespace
}  // namespace dh::test
