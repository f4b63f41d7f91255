// The rapidjson module: round trips, the null sentinel, array/object markers, numbers as
// doubles, and clear errors.
#include <gtest/gtest.h>

#include "lua/modules/LuaRapidJson.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// Exercises the rapidjson module from Lua chunks that assert on their own results, so C++ only
// reports whether a chunk ran without error. The fixture registers the module, then defines
// deepEqual and the global json that the chunks rely on. The tests go from round trips and number
// formatting to the choice between array and object, and end with rejected input.
class LuaRapidJsonTest : public ::testing::Test {
  protected:
    LuaRapidJsonTest() {
        env.AddBuildin("rapidjson", luaopen_rapidjson);
        EXPECT_TRUE(RunLua(env, kDeepEqual));
        EXPECT_TRUE(RunLua(env, "json = require('rapidjson')"));
    }
    lua::LuaEnv env;
};

TEST_F(LuaRapidJsonTest, NestedDataAndNullRoundTrip) {
    EXPECT_TRUE(RunLua(env, R"(
        local text = [[{"a":[1,2.5,"x",null,true,{"b":null}],"e":{},"l":[],"s":"q\"\\\n\u00e9\ud83d\ude00"}]]
        local v = assert(json.decode(text))
        assert(v.a[4] == json.null and v.a[6].b == json.null)
        assert(#v.a == 6 and v.a[3] == "x" and v.a[5] == true)
        assert(json.isobject(v.e) and json.isarray(v.l))
        assert(v.s == 'q"\\\n\u{e9}\u{1F600}')
        local again = assert(json.decode(json.encode(v)))
        assert(deepEqual(again, v))
        assert(json.encode(v.l) == "[]" and json.encode(v.e) == "{}")
        assert(json.encode(json.null) == "null")
        assert(json.encode({ json.null, 2 }) == "[null,2]")
    )"));
}

// 9007199254740993 is 2^53 + 1, which a double can't hold, so it rounds to 9007199254740992. Lua
// integers are written exactly, as math.maxinteger shows. Since -0.0 == 0, the sign is tested by
// division: 1 / -0.0 is negative infinity.
TEST_F(LuaRapidJsonTest, NumbersAreDoublesAndIntegralOnesPrintWithoutFraction) {
    EXPECT_TRUE(RunLua(env, R"(
        local v = json.decode('[3, -0.5, 1e3, 9007199254740993]')
        assert(math.type(v[1]) == "float" and v[1] == 3)
        assert(v[2] == -0.5 and v[3] == 1000)
        assert(v[4] == 9007199254740992)  -- as a double holds it
        assert(json.encode({ 3, 3.0, 0.1, 2^53 }) == "[3,3,0.10000000000000001,9007199254740992]")
        assert(json.encode(math.maxinteger) == "9223372036854775807")
        -- negative zero keeps its sign through a round trip; bare scalars are documents too
        assert(json.encode(-0.0) == "-0.0" and 1 / json.decode(json.encode(-0.0)) < 0)
        assert(json.decode("false") == false and json.decode("null") == json.null)
    )"));
}

// Keys 1 and 3 leave a gap, so that table is written as an object with string keys. An unmarked
// empty table is an object unless the option says otherwise. sort_keys makes the third-last
// comparison repeatable, as Lua doesn't define the order in which a table is traversed.
TEST_F(LuaRapidJsonTest, TablesPickArrayOrObjectAndOptionsApply) {
    EXPECT_TRUE(RunLua(env, R"(
        assert(json.encode({}) == "{}")
        assert(json.encode({}, { empty_table_as_array = true }) == "[]")
        assert(json.encode(json.array()) == "[]" and json.encode(json.object()) == "{}")
        assert(json.encode({ 1, 2, 3 }) == "[1,2,3]")
        assert(json.encode({ [1] = 1, [3] = 3 }) == '{"1":1,"3":3}')
        assert(json.encode({ b = 1, a = { c = 2 } }, { sort_keys = true }) == '{"a":{"c":2},"b":1}')
        assert(json.encode({ a = 1 }, { pretty = true }) == '{\n    "a": 1\n}')
    )"));
}

// decode returns nil and a string, while encode raises, hence pcall for the second half. The
// cyclic table must end in an error instead of endless recursion, and 0/0 is refused because JSON
// has no NaN.
TEST_F(LuaRapidJsonTest, BadInputIsAnErrorNotACrash) {
    EXPECT_TRUE(RunLua(env, R"(
        for _, text in ipairs({ "", "{", "[1,]", "nul", '{"a":1} x', '"\255"', string.rep("[", 600) }) do
          local v, err = json.decode(text)
          assert(v == nil and type(err) == "string", text)
        end
        local cyclic = {}
        cyclic.self = cyclic
        assert(not pcall(json.encode, cyclic))
        assert(not pcall(json.encode, { f = print }))
        assert(not pcall(json.encode, 0/0))
        local ok, err = pcall(json.encode, { [true] = 1 })
        assert(not ok and err:find("boolean key"), err)
    )"));
}

}  // namespace
}  // namespace dh::test
