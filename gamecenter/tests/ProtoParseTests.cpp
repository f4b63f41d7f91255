/*
 * Checks with literal JSON, and without a server, how responses are read, how request text is
 * built and how the sign over reward items is judged. Parsing cases pass text to a
 * ProtoResponseParse and read it back through typed getters, while the sign cases hand an array
 * node of such a parse to the checker. Request builders come from Create and go back through
 * Recycle, so reuse after recycling is covered too.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "gamecenter/ProtoCheckValid.h"
#include "gamecenter/ProtoParam.h"
#include "gamecenter/ProtoResponseParse.h"

namespace dh {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// A getter turns the JSON value into text first and then parses that text as the wanted type. This
// is why the quoted "42" reads like a number, while 1.5 read as an integer gives 0 instead of
// being cut to 1.
TEST(ProtoParse, NumbersAreReadThroughTheirText) {
    ProtoResponseParse p(R"({"ret":200,"f":1.5,"big":12345678901234567,"fifteen":999999999999999,)"
                         R"("txt":"42","bad":"4x","neg":-7,"huge":1e300,"t":true,"s":"True"})");
    EXPECT_EQ(p.GetInt("ret"), 200);
    EXPECT_EQ(p.GetInt("f"), 0);  // "1.5" is no integer
    EXPECT_FLOAT_EQ(p.GetFloat("f"), 1.5f);
    EXPECT_EQ(p.GetInt64("big"), 0);  // held as a double: "1.23456789012346E+16"
    EXPECT_EQ(p.GetString("big"), "1.23456789012346E+16");
    // Fifteen digits still print in plain notation. One more, 1e15, prints as "1E+15", and
    // exponent text does not read as an integer.
    EXPECT_EQ(p.GetInt64("fifteen"), 999999999999999);
    EXPECT_EQ(p.GetInt("txt"), 42);
    EXPECT_EQ(p.GetInt("bad", 9), 0);  // present but unparsable: 0, not the default
    EXPECT_EQ(p.GetInt("missing", 9), 9);
    EXPECT_EQ(p.GetInt("neg"), -7);
    EXPECT_EQ(p.GetInt("huge"), 0);
    EXPECT_EQ(p.GetFloat("huge"), 0);  // beyond float range
    EXPECT_TRUE(p.GetBool("t"));
    EXPECT_TRUE(p.GetBool("s"));
    EXPECT_EQ(p.GetString("t"), "True");
}

TEST(ProtoParse, GeneralDecimalForm) {
    // The cases sit on both sides of the switch to exponent form: 0.0001 stays plain and 1e-5 does
    // not, 123456789012345 stays plain and 1e15 does not. The exponent carries a sign and at least
    // two digits.
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1, "1"},
                 {-0.0, "0"},
                 {0.1, "0.1"},
                 {1e15, "1E+15"},
                 {123456789012345, "123456789012345"},
                 {1e-5, "1E-05"},
                 {0.0001, "0.0001"},
                 {2.5e20, "2.5E+20"}};
    for (const Case& c : cases) EXPECT_EQ(ProtoParse::FormatGeneral(c.v), c.text) << c.v;
}

TEST(ProtoParse, BoolTextAnyCaseElseDefault) {
    ProtoResponseParse p(R"({"a":"tRUe","b":"FALSE","c":1,"d":"yes"})");
    EXPECT_TRUE(p.GetBool("a"));
    // The default is the opposite of the expected result, so a pass proves that the text was read.
    EXPECT_FALSE(p.GetBool("b", true));
    EXPECT_TRUE(p.GetBool("c", true));  // neither True nor False: the default
    EXPECT_FALSE(p.GetBool("d", false));
}

TEST(ProtoParse, Lists) {
    ProtoResponseParse p(R"({"a":[1,"2","",3.5,"x"],"s":["a",1,true],"o":{"k":1},"n":null})");
    // An element that is no integer keeps its place as 0, so indexes still match the source array.
    EXPECT_EQ(p.GetInts("a"), (std::vector<int32_t>{1, 2, 0, 0, 0}));
    EXPECT_EQ(p.GetStrings("s"), (std::vector<std::string>{"a", "1", "True"}));
    EXPECT_TRUE(p.GetInts("o").empty());
    EXPECT_TRUE(p.GetInts("missing").empty());
    EXPECT_EQ(p.GetArray("o"), nullptr);
    ASSERT_NE(p.GetObject("o"), nullptr);
    // An object asked for as a string comes back as its JSON text.
    EXPECT_EQ(p.GetString("o"), R"({"k":1})");
    EXPECT_EQ(p.GetObject("n"), nullptr);
    EXPECT_EQ(p.GetInt("n", 5), 5);  // null reads as absent
}

TEST(ProtoParse, NonObjectAnswersReadAsDefaultsWithAWarning) {
    for (const char* text : {"not json", "[1,2]", "\"str\"", "", "{\"ret\":", "12"}) {
        // Declared before the parser because the warning is logged during construction, and inside
        // the loop so that each text must produce its own.
        LogCapture log;
        ProtoResponseParse p(text);
        EXPECT_EQ(p.json(), nullptr) << text;
        EXPECT_EQ(p.GetInt("ret"), 0);
        // The raw text is kept even when parsing fails.
        EXPECT_EQ(p.parseText, text);
        EXPECT_TRUE(
            log.Contains(LogLevel::Warning, std::string("服务端返回Json解析错误：") + text));
    }
}

TEST(ProtoParse, DeepNestingIsRefused) {
    // The brackets balance, so the text is well-formed JSON and only its depth can cause the
    // refusal.
    std::string deep = "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
    LogCapture log;
    ProtoResponseParse p(deep);
    EXPECT_EQ(p.json(), nullptr);
}

TEST(ProtoParse, BytesAreCopied) {
    ProtoResponseParse p;
    std::vector<uint8_t> bytes{1, 2, 3};
    p.SetResponse(std::span<const uint8_t>(bytes));
    // A span only borrows its bytes; changing the source afterwards shows that parseBytes holds
    // its own copy.
    bytes[0] = 9;
    EXPECT_EQ(p.parseBytes, (std::vector<uint8_t>{1, 2, 3}));
    p.SetResponse(std::span<const uint8_t>());
    EXPECT_TRUE(p.parseBytes.empty());
}

TEST(ProtoParam, EnvelopeByteForByte) {
    auto pp = ProtoParam::Create("checkSession");
    pp->AddParam("key", "k+/=");
    pp->AddParam("language", "2");
    // With false the value goes in as raw JSON, so the caller must pass valid JSON; otherwise it
    // is quoted and escaped.
    pp->AddParam("entity", R"({"a":"b"})", false);
    pp->AddParam("q\"", "line\n\"x\"\\\x01é");
    EXPECT_EQ(pp->ToString(),
              R"({"Cmd":"checkSession","Data":{"key":"k+/=","language":"2","entity":{"a":"b"},)"
              R"("q\"":"line\n\"x\"\\\u0001é"}})");
    // Recycle takes ownership, so pp must not be used after this call.
    ProtoParam::Recycle(std::move(pp));
    auto again = ProtoParam::Create("x");  // pooled: no members left over
    EXPECT_EQ(again->ToString(), R"({"Cmd":"x","Data":{}})");
    ProtoParam::Recycle(std::move(again));
}

TEST(ProtoParam, FormText) {
    auto pp = ProtoParamNew::Create();
    pp->AddParam("a", "1");
    pp->AddParam("b", "x y");
    // Pairs are joined in the order added and values go in as given: the space in "x y" stays a
    // space.
    EXPECT_EQ(pp->ToString(), "a=1&b=x y");
    ProtoParamNew::Recycle(std::move(pp));
    EXPECT_EQ(ProtoParamNew::Create()->ToString(), "");
}

TEST(ProtoCheckValid, CompactFormEscapesOutsidePrintableAscii) {
    ProtoResponseParse p(
        R"({"gameitems":[{"id":1,"num":20,"f":0.5,"s":"é\"\\\n/😀","b":false,"z":null}]})");
    std::string out;
    // Characters beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
    // splits into d83d and de00. The slash stays bare.
    ASSERT_TRUE(ProtoCheckValid::CompactJson(p.GetArray("gameitems"), out));
    EXPECT_EQ(out,
              R"([{"id":1,"num":20,"f":0.5,"s":"\u00e9\"\\\n/\ud83d\ude00","b":false,"z":null}])");
    out.clear();
    ProtoCheckValid::CompactJson(nullptr, out);
    EXPECT_EQ(out, "null");
}

// The digest covers the compact text of the array followed directly by the session text. The
// temporary parser lives until the Digest call ends, which keeps the array pointer valid.
TEST(ProtoCheckValid, OnlyTheRewardCodeSignIsChecked) {
    // md5("[{\"id\":1,\"num\":5}]sess") computed with md5sum.
    const std::string digest = ProtoCheckValid::Digest(
        ProtoResponseParse(R"({"gameitems":[{"id":1,"num":5}]})").GetArray("gameitems"), "sess");
    EXPECT_EQ(digest, "f70d37c4db3e846c8d2c88d30f390f99");
    // The sign sits beside gameitems, not inside it, so adding it leaves the hashed text
    // unchanged.
    ProtoResponseParse good(R"({"ret":200,"gameitems":[{"id":1,"num":5}],"sign":")" + digest +
                            "\"}");
    ProtoResponseParse none(R"({"ret":200,"gameitems":[{"id":1,"num":5}]})");
    EXPECT_TRUE(ProtoCheckValid::IsDataValid("1_23", good, "sess"));
    EXPECT_FALSE(ProtoCheckValid::IsDataValid("1_23", good, "other"));
    EXPECT_FALSE(ProtoCheckValid::IsDataValid("1_23", none, "sess"));
    // The unsigned response refused for "1_23" passes here, so the first argument decides whether
    // a sign is needed.
    EXPECT_TRUE(ProtoCheckValid::IsDataValid("1_2", none, "sess"));
    EXPECT_TRUE(ProtoCheckValid::IsDataValid("", none, "sess"));
}

}  // namespace
}  // namespace dh
