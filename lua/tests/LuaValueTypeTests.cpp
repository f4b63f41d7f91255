// Copyable C++ values bound as userdata: each push is a copy the script owns, fields read with
// a dot, methods called with a colon, assignments refused, the copy destroyed by the collector.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "lua/LuaEnv.h"
#include "lua/StubRegistry.h"
#include "lua/ValueType.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// The life pointer is left out of the binding, so a script sees the other fields but not this
// counter.
struct Ticket {
    std::string holder;
    int32_t seat = 0;
    bool vip = false;
    double price = 0;
    // Copying a Ticket shares this pointer, so its use count is the number of living copies of one
    // original; a Ticket built afresh starts its own count.
    std::shared_ptr<int> life = std::make_shared<int>(0);  // tells when copies are gone
};

using TicketValue = lua::ValueType<Ticket>;

int Label(lua_State* L) {
    const Ticket& t = TicketValue::Check(L, 1);
    // An absent or nil prefix becomes "#", so seat 12 held by Ada gives "#12 Ada", while "seat "
    // gives "seat 12 Ada".
    const std::string prefix = luaL_optstring(L, 2, "#");
    lua::Push(L, prefix + std::to_string(t.seat) + " " + t.holder);
    return 1;
}
int Upgrade(lua_State* L) {
    // The check comes first so that a wrong receiver is reported as a bad argument; only a real
    // Ticket reaches the C++ exception, whose text must arrive in Lua as the error.
    TicketValue::Check(L, 1);
    throw std::runtime_error("no seats left");
}
int Initials(lua_State* L) {
    // Bound as a field, so t.initials runs this without a call. An empty holder gives an empty
    // text, since substr accepts position 0 there.
    lua::Push(L, TicketValue::Check(L, 1).holder.substr(0, 1));
    return 1;
}

class LuaValueTypeTest : public ::testing::Test {
  protected:
    LuaValueTypeTest() {
        // Member pointers carry their own types into the stubs, while the getter and the methods
        // need their Lua types spelled out. The read-only reason becomes the tail of the error for
        // an assignment.
        TicketValue(env.L(), "Ticket", "A seat for one show")
            .Field<&Ticket::holder>("holder")
            .Field<&Ticket::seat>("seat")
            .Field<&Ticket::vip>("vip")
            .Field<&Ticket::price>("price")
            .Field("initials", Initials, "string")
            .Method("Label", Label, "fun(prefix?: string): string")
            .Method("Upgrade", Upgrade, "fun()")
            .ReadOnlyReason("tickets are printed");
    }

    void PushGlobal(const char* name, const Ticket& ticket) {
        TicketValue::Push(env.L(), ticket);
        lua_setglobal(env.L(), name);
    }

    lua::LuaEnv env;
};

TEST_F(LuaValueTypeTest, FieldsAndMethodsReadTheCopyTheScriptWasGiven) {
    Ticket ticket{"Ada", 12, true, 9.5};
    PushGlobal("t", ticket);
    ticket.holder = "Bob";  // the script's copy keeps what it was given
    // The math.type check is needed because 12 == 12.0 holds in Lua, so equality alone would let a
    // float seat pass.
    EXPECT_TRUE(RunLua(env, R"(
        assert(t.holder == "Ada" and t.seat == 12 and math.type(t.seat) == "integer")
        assert(t.vip == true and t.price == 9.5 and t.initials == "A")
        assert(t:Label() == "#12 Ada" and t:Label("seat ") == "seat 12 Ada")
        assert(t.nothing == nil)
    )"));
}

TEST_F(LuaValueTypeTest, MisuseIsALuaErrorTheScriptCanCatch) {
    PushGlobal("t", Ticket{"Ada", 12});
    // The raw string needs its own delimiter because an expected message ends in a parenthesis
    // followed by a quote, which would close a plain one. The find is a plain search, so the
    // parentheses in the messages match literally.
    EXPECT_TRUE(RunLua(env, R"lua(
        local cases = {
            {function() t.seat = 3 end, "cannot set field 'seat' of Ticket: tickets are printed"},
            {function() t:Upgrade() end, "no seats left"},
            {function() return t.Label({}) end, "bad argument #1 to 'Label' (dh:Ticket expected, got table)"},
            {function() t:Missing() end, "method 'Missing'"},
        }
        for i, case in ipairs(cases) do
            local ok, err = pcall(case[1])
            assert(not ok and tostring(err):find(case[2], 1, true), i .. ": " .. tostring(err))
        end
        assert(t.seat == 12)
    )lua"));
}

TEST_F(LuaValueTypeTest, TheCollectorDestroysTheCopies) {
    Ticket ticket{"Ada", 12};
    PushGlobal("a", ticket);
    PushGlobal("b", ticket);
    // Three owners: the local ticket and the userdata behind a and b.
    EXPECT_EQ(ticket.life.use_count(), 3);
    ASSERT_TRUE(RunLua(env, "a = nil; b = nil; collectgarbage()"));
    EXPECT_EQ(ticket.life.use_count(), 1);
}

TEST_F(LuaValueTypeTest, CheckAndToTellTheTypeApart) {
    lua_State* L = env.L();
    TicketValue::Push(L, Ticket{"Ada", 12});
    // A block of the right size but without the Ticket metatable: To has to tell it apart by type,
    // and answers null instead of raising, which matters here outside a protected call.
    lua_newuserdatauv(L, sizeof(Ticket), 0);
    lua_pushinteger(L, 5);
    ASSERT_NE(TicketValue::To(L, -3), nullptr);
    EXPECT_EQ(TicketValue::To(L, -3)->holder, "Ada");
    EXPECT_EQ(TicketValue::To(L, -2), nullptr);
    EXPECT_EQ(TicketValue::To(L, -1), nullptr);
    lua_pop(L, 3);
}

TEST_F(LuaValueTypeTest, StubsDescribeTheValueWithoutAGlobalTable) {
    const std::string stubs = lua::StubRegistry::Instance().WriteAnnotations();
    // One search for the whole block also fixes the order of the fields, and shows self being put
    // in front of a method's declared parameters.
    EXPECT_NE(stubs.find("--- A seat for one show\n---@class Ticket\n---@field holder string\n"
                         "---@field seat integer\n---@field vip boolean\n"
                         "---@field price number\n---@field initials string\n"
                         "---@field Label fun(self: Ticket, prefix?: string): string\n"
                         "---@field Upgrade fun(self: Ticket)\n"),
              std::string::npos)
        << stubs;
    EXPECT_EQ(stubs.find("Ticket = {}"), std::string::npos);
}

}  // namespace
}  // namespace dh::test
