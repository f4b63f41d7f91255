// The demo's card bot scores plays by the card-mode server's rules: every hand of up to five
// cards gets the server's type and score.
#include <gtest/gtest.h>

#include <random>

#include "devserver/cardmode/PokerHand.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

TEST(CardBotRulesTest, ScoresEveryPlayAsTheServerDoes) {
    lua::LuaEnv env;
    lua::SetUpScriptEnvironment(env);
    ASSERT_TRUE(RunLua(env, ReadFile((SourceDir() / "demo/lua/CardBot.lua").string())));
    std::mt19937 random(7);
    std::vector<int32_t> deck(devserver::kDeckSize);
    for (int32_t id = 1; id <= devserver::kDeckSize; ++id) deck[id - 1] = id;
    // Random plays, and the hands random plays rarely make: a wheel, four of a kind, a full
    // house, a straight flush, a flush and a pair of aces.
    std::vector<std::vector<int32_t>> plays{{13, 1, 2, 3, 4},   {5, 18, 31, 44, 6},
                                            {5, 18, 31, 6, 19}, {1, 2, 3, 4, 5},
                                            {1, 3, 5, 7, 9},    {13, 26}};
    for (int i = 0; i < 400; ++i) {
        std::shuffle(deck.begin(), deck.end(), random);
        plays.emplace_back(deck.begin(), deck.begin() + 1 + i % 5);
    }
    for (const auto& play : plays) {
        std::vector<devserver::Card> cards;
        std::string ids;
        for (int32_t id : play) {
            cards.push_back(devserver::CardOf(id));
            ids += std::to_string(id) + ",";
        }
        const devserver::HandScore server = devserver::ScoreHand(cards);
        const std::string check = "local cards = {} for _, id in ipairs({" + ids +
                                  "}) do cards[#cards + 1] = { id = id, suit = (id - 1) // 13 + 1, "
                                  "rank = (id - 1) % 13 + 2 } end "
                                  "local type, score = CardBot.Score(cards) "
                                  "assert(type == " +
                                  std::to_string(static_cast<int>(server.type)) +
                                  " and score == " + std::to_string(server.total) +
                                  ", 'got ' .. type .. ' ' .. score)";
        EXPECT_TRUE(RunLua(env, check)) << ids;
    }
}

}  // namespace
}  // namespace dh::test
