// The pb module against the card-mode schema: every message round-trips through Lua, the
// bytes equal what the compiled classes produce, and protoc --decode reads them the same.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "common.pb.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/modules/LuaPb.h"
#include "lua/tests/LuaTestSupport.h"
#include "quorvo.pb.h"

namespace dh::test {
namespace {

namespace gp = google::protobuf;
// Holds the pb module to two independent references, the compiled C++ message classes and the
// protoc tool, so that an error shared by its encoder and decoder still shows. The fixture loads
// both .proto sources into one Lua state, and the tests hand bytes between Lua and C++ through Lua
// globals such as BYTES. Errors, proto3 defaults, unknown fields and logging are checked on the
// same state, while the descriptor-set test builds a separate one. The schema folder comes from
// the build macro below, and protoc has to be reachable from the shell.
const std::string kProtoDir = DH_SESSION_PROTO_DIR;

// Collects the command's standard output until end of file. If the pipe can't be opened the result
// is empty, and the exit status isn't returned, so callers judge a command by its text or by the
// file it leaves.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string Deterministic(const gp::Message& m) {
    std::string out;
    {
        // The inner block destroys both streams before out is returned. The coded stream gives
        // back the unused tail of its buffer on destruction; without that, out could end in bytes
        // that aren't part of the message.
        gp::io::StringOutputStream stream(&out);
        gp::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        m.SerializeToCodedStream(&coded);
    }
    return out;
}

class LuaPbTest : public EngineFixture {
  protected:
    LuaPbTest() {
        // Registration comes before the chunk below, whose require("pb") depends on it.
        env.AddBuildin("pb", luaopen_pb);
        lua_State* L = env.L();
        lua::Push(L, ReadFile(kProtoDir + "/common.proto"));
        lua_setglobal(L, "COMMON_PROTO");
        lua::Push(L, ReadFile(kProtoDir + "/quorvo.proto"));
        lua_setglobal(L, "QUORVO_PROTO");
        // The checks here are EXPECT, since the ASSERT macros return from the function and can't
        // be used in a constructor.
        EXPECT_TRUE(RunLua(env, kDeepEqual));
        // common.proto goes in first because messages in quorvo.proto use its types, for example
        // common.error_code as the type of rsp_login.result. pb is left as a global so that the
        // later chunks of a test can use it.
        EXPECT_TRUE(RunLua(env, R"(
            pb = require("pb")
            assert(pb.loadproto(COMMON_PROTO, "common.proto"))
            assert(pb.loadproto(QUORVO_PROTO, "quorvo.proto"))
        )"));
    }

    // Takes the length from Lua rather than stopping at a zero byte, since encoded messages may
    // contain zeros. The bytes are copied before the pop, because Lua guarantees the pointer only
    // while the value is on the stack. A nil global gives an empty string.
    std::string GlobalString(const char* name) {
        lua_getglobal(env.L(), name);
        size_t size = 0;
        const char* s = lua_tolstring(env.L(), -1, &size);
        std::string out = s ? std::string(s, size) : std::string();
        lua_pop(env.L(), 1);
        return out;
    }

    // Reaches each schema file through one of its compiled messages, then lists the top-level
    // messages in it. Nested types, including the entry types generated for maps, aren't listed.
    std::vector<const gp::Descriptor*> AllMessages() {
        std::vector<const gp::Descriptor*> all;
        for (const gp::FileDescriptor* file :
             {common::ping::descriptor()->file(), quorvo::req_login::descriptor()->file()})
            for (int i = 0; i < file->message_type_count(); ++i)
                all.push_back(file->message_type(i));
        return all;
    }

    // googletest builds a new fixture for each test, so globals set by one test don't reach
    // another.
    lua::LuaEnv env;
};

// Works in two passes: Lua first encodes each sample and compares the decoded table with it, then
// C++ walks the schema and checks the kept bytes message by message. Walking the schema instead of
// the samples is what exposes a message that has no sample.
TEST_F(LuaPbTest, EveryCardModeMessageRoundTripsAndMatchesCompiledClassesAndProtoc) {
    lua::Push(env.L(), ReadFile((SourceDir() / "lua/tests/fixtures/card_samples.lua").string()));
    lua_setglobal(env.L(), "SAMPLES_SOURCE");
    ASSERT_TRUE(RunLua(env, R"(
        samples = load(SAMPLES_SOURCE)()
        encoded = {}
        for name, sample in pairs(samples) do
          local bytes = pb.encode(name, sample)
          local decoded = assert(pb.decode(name, bytes))
          local same, where = deepEqual(decoded, sample)
          assert(same, name .. tostring(where))
          encoded[name] = bytes
        end
    )"));

    const auto messages = AllMessages();
    // Pins the number of top-level messages in the two files at 35, so adding or removing one
    // fails here until the number is updated.
    ASSERT_EQ(messages.size(), 3u + 32u);
    const std::filesystem::path bin = TempDir() / "msg.bin";
    for (const gp::Descriptor* d : messages) {
        SCOPED_TRACE(d->full_name());
        ASSERT_TRUE(RunLua(env, "BYTES = encoded['" + d->full_name() + "']"));
        // Needed because GlobalString turns nil into an empty string, which would parse as a valid
        // message with nothing set and hide the missing sample.
        ASSERT_TRUE(RunLua(env, "assert(BYTES, 'no sample')"));
        const std::string bytes = GlobalString("BYTES");

        std::unique_ptr<gp::Message> compiled(
            gp::MessageFactory::generated_factory()->GetPrototype(d)->New());
        ASSERT_TRUE(compiled->ParseFromString(bytes));
        // Map entries have no fixed order; deterministic output sorts them by key, as pb does.
        EXPECT_EQ(Deterministic(*compiled), bytes);

        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before protoc opens the file.
        std::ofstream(bin, std::ios::binary) << bytes;
        const std::string file = d->file()->name();
        // Standard error is merged into the text, so a complaint from protoc appears in the failed
        // comparison below.
        const std::string text =
            Shell("protoc --proto_path=" + kProtoDir + " --decode=" + d->full_name() + " " +
                  kProtoDir + "/" + file + " < " + bin.string() + " 2>&1");
        EXPECT_EQ(text, compiled->DebugString());
    }
}

// Decoding zero bytes shows what the decoder fills in by itself: an enum gets the name of its zero
// value, numbers and booleans get 0 and false, repeated and map fields become empty tables, and
// the unset successdata and faildata stay nil. In the other direction a field holding its default
// writes nothing, so result = 0 encodes to an empty string. A type name may also start with a dot.
TEST_F(LuaPbTest, DecodeFillsProto3DefaultsAndEmptyMessagesEncodeToNothing) {
    EXPECT_TRUE(RunLua(env, R"(
        local t = assert(pb.decode("quorvo.rsp_login", ""))
        assert(t.result == "SUCCESS" and t.serverTime == 0)
        local d = assert(pb.decode("quorvo.ntf_quorvoresult", ""))
        assert(d.iswin == false and d.successdata == nil and d.faildata == nil)
        local r = assert(pb.decode("quorvo.rsp_playerdealpokers", ""))
        assert(#r.outpokers == 0 and #r.scores == 0)
        local p = assert(pb.decode("quorvo.passTownInfos", ""))
        assert(next(p.passstars) == nil)
        assert(pb.encode("quorvo.req_withdrawalcash", {}) == "")
        assert(pb.encode(".quorvo.rsp_login", { result = 0 }) == "")
    )"));
}

TEST_F(LuaPbTest, EnumsByNameOrNumberAndSixtyFourBitIntegers) {
    EXPECT_TRUE(RunLua(env, R"(
        local a = pb.encode("quorvo.rsp_login", { result = "NEED_LOGIN" })
        local b = pb.encode("quorvo.rsp_login", { result = 1009 })
        assert(a == b)
        assert(pb.enum("common.error_code", "NEED_LOGIN") == 1009)
        assert(pb.enum("common.error_code", 1204) == "QuorvoCardScoreIllegal")
        assert(pb.enum("common.error_code", 5) == nil)
        -- an undeclared number of an open enum survives as a number
        assert(pb.decode("quorvo.rsp_login", pb.encode("quorvo.rsp_login", { result = 5 })).result == 5)
        for _, v in ipairs({ math.maxinteger, math.mininteger, -1 }) do
          assert(pb.decode("common.pong", pb.encode("common.pong", { tick = v })).tick == v)
        end
        local r = pb.decode("quorvo.rankroleinfo", pb.encode("quorvo.rankroleinfo", { nvalue = 4294967295 }))
        assert(r.nvalue == 4294967295 and math.type(r.nvalue) == "integer")
        assert(pb.type("quorvo.pokercolor") == "quorvo.pokercolor")
        assert(select(2, pb.type("quorvo.req_login")) == "message")
        assert(pb.type("quorvo.nothing") == nil)
    )"));
    // The smallest 64-bit integer is compared with the compiled class as well, since a round trip
    // inside Lua can't reveal a wrong encoding that the decoder happens to undo.
    quorvo::rsp_user_data compiled;
    compiled.set_lasthurtnum(INT64_MIN);
    ASSERT_TRUE(RunLua(
        env, "BYTES = pb.encode('quorvo.rsp_user_data', { lasthurtnum = math.mininteger })"));
    EXPECT_EQ(GlobalString("BYTES"), compiled.SerializeAsString());
}

// Reads the bytes of one message as another. The servertime value 123 arrives as tick, so the two
// fields share a number and a wire format; items and name have no counterpart in common.pong, and
// n == 1 proves they left no extra key.
TEST_F(LuaPbTest, UnknownFieldsAreSkipped) {
    quorvo::rsp_user_data data;
    data.set_servertime(123);
    data.add_items()->set_cfgid(1);
    data.set_name("n");
    lua::Push(env.L(), data.SerializeAsString());
    lua_setglobal(env.L(), "BYTES");
    EXPECT_TRUE(RunLua(env, R"(
        local t = assert(pb.decode("common.pong", BYTES))
        local n = 0
        for k, v in pairs(t) do n = n + 1 end
        assert(t.tick == 123 and n == 1)
    )"));
}

TEST_F(LuaPbTest, BadInputGivesClearErrors) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The range case uses 2^40 = 1099511627776, a float with an exact integer value, so it passes
    // the integer conversion and fails only on the width of the field. 1.5 fails one step earlier,
    // at the conversion.
    const Case cases[] = {
        {"pb.encode('quorvo.nope', {})", "unknown message type 'quorvo.nope'"},
        {"pb.encode('quorvo.req_login', { token = 5 })",
         "field 'quorvo.req_login.token': string expected, got number"},
        {"pb.encode('quorvo.req_login', { channel_id = 2^40 })",
         "field 'quorvo.req_login.channel_id': integer 1099511627776 out of range"},
        {"pb.encode('quorvo.req_login', { channel_id = 1.5 })",
         "field 'quorvo.req_login.channel_id': number has no integer representation"},
        {"pb.encode('quorvo.rsp_login', { result = 'NOPE' })",
         "field 'quorvo.rsp_login.result': unknown value 'NOPE' of common.error_code"},
        {"pb.encode('quorvo.ntf_dealpokers', { pokers = { 1 } })",
         "field 'quorvo.ntf_dealpokers.pokers': table expected, got number"},
        {"pb.decode('quorvo.nope', '')", "unknown message type 'quorvo.nope'"},
    };
    for (const Case& c : cases) {
        auto error = env.DoString(c.code, "=case");
        // Stops the test when no error came back, because the next line dereferences it. The
        // message is searched rather than compared whole, which leaves room for the position Lua
        // puts in front.
        ASSERT_TRUE(error) << c.code;
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
    }
    // Malformed data is reported through return values, unlike the raised errors above. Each \255
    // byte has its continuation bit set, so the three bytes are a varint that never ends.
    EXPECT_TRUE(RunLua(env, R"(
        local t, err = pb.decode("quorvo.req_login", "\255\255\255")
        assert(t == nil and err == "cannot decode the bytes as quorvo.req_login", err)
        local ok, e = pb.loadproto("message {", "broken.proto")
        assert(ok == false and e:find("broken.proto"), e)
        assert(pb.load("not a descriptor set") == false)
    )"));
}

// libprotobuf's own complaint about a message missing its required fields reaches the engine log.
TEST_F(LuaPbTest, LibprotobufMessagesGoThroughTheEngineLog) {
    // Capturing starts before the decode and is ended by GetCapturedStderr, so the text can be
    // checked for libprotobuf's own output. Empty bytes parse, but the required field a is then
    // missing, which makes decode return nil.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RunLua(env, R"(
        assert(pb.loadproto('syntax = "proto2"; package probe; message needs { required int32 a = 1; }', "probe.proto"))
        assert(pb.decode("probe.needs", "") == nil)
    )"));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    const auto errors = log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << stderrText;
    EXPECT_TRUE(
        errors[0].starts_with("libprotobuf: Can't parse message of type \"probe.needs\" because it "
                              "is missing required fields: a"))
        << errors[0];
    // The message must arrive by one route only: the engine log has it, and the default
    // "[libprotobuf" line must not appear on stderr too.
    EXPECT_EQ(stderrText.find("[libprotobuf"), std::string::npos) << stderrText;
}

TEST_F(LuaPbTest, SerializedDescriptorSetsLoadToo) {
    const std::filesystem::path set = TempDir() / "card.pb";
    // --include_imports puts common.proto into the set along with quorvo.proto, so the set can be
    // loaded on its own.
    Shell("protoc --proto_path=" + kProtoDir + " --include_imports --descriptor_set_out=" +
          set.string() + " " + kProtoDir + "/quorvo.proto");
    // The fixture's state already knows these messages from the .proto sources; a new one shows
    // that the definitions come from the descriptor set.
    lua::LuaEnv fresh;
    fresh.AddBuildin("pb", luaopen_pb);
    lua::Push(fresh.L(), ReadFile(set.string()));
    lua_setglobal(fresh.L(), "SET");
    EXPECT_TRUE(RunLua(fresh, R"(
        local pb = require("pb")
        assert(pb.load(SET))
        local t = pb.decode("quorvo.ntf_dealpokers", pb.encode("quorvo.ntf_dealpokers",
            { isBegin = true, pokers = { { pokerid = 3, color = 2 } } }))
        assert(t.isBegin and t.pokers[1].pokerid == 3 and t.pokers[1].color == 2)
    )"));
}

}  // namespace
}  // namespace dh::test
