// The message-id table: the demo's file pairs every message the server speaks with one id,
// and a table that repeats or lacks one is refused with the line at fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "devserver/cardmode/MessageIds.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::devserver {
namespace {

// If the file cannot be opened, this returns an empty string without an error, so the fault only
// shows in what Parse makes of it.
std::string DemoTable() {
    std::ifstream in(dh::test::SourceDir() / "demo/CardMode/message_ids.csv");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MessageIdsTest, DemoTableNamesEveryMessageOnce) {
    MessageIds ids;
    std::string error;
    ASSERT_TRUE(ids.Parse(DemoTable(), error)) << error;
    EXPECT_EQ(ids.Id("quorvo.req_login"), 1001);
    EXPECT_EQ(ids.Name(1105), "quorvo.rsp_playerdealpokers");
    // An unknown name gives 0 and an unknown id gives an empty name. Parse refuses id zero, so 0
    // can stand for "none".
    EXPECT_EQ(ids.Id("quorvo.nothing"), 0);
    EXPECT_EQ(ids.Name(9), "");
}

TEST(MessageIdsTest, RefusesTablesThatRepeatOrLackIds) {
    const std::string table = DemoTable();
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"an id twice", table + "1001,quorvo.other\n", "line 23: 1001 or quorvo.other repeats"},
        {"a message twice", table + "3000,quorvo.req_login\n",
         "line 23: 3000 or quorvo.req_login repeats"},
        {"no comma", table + "3000\n", "line 23: expected \"id,message\""},
        {"an id past 16 bits", table + "65536,quorvo.other\n", "line 23: expected \"id,message\""},
        {"id zero", table + "0,quorvo.other\n", "line 23: expected \"id,message\""},
        {"a missing message", "id,message\n1,common.ping\n", "no id for common.pong"},
    };
    for (const Case& c : cases) {
        MessageIds ids;
        std::string error;
        EXPECT_FALSE(ids.Parse(c.text, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

}  // namespace
}  // namespace dh::devserver
