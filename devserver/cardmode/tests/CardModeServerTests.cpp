// The card-mode server over real WebSockets on loopback and a real game-center database:
// login by game-center session, a seeded run played to its end, hand classification, illegal
// plays, resuming after a dropped connection, and hostile input that leaves others unharmed.
#include <gtest/gtest.h>

#include <boost/asio/write.hpp>
#include <random>

#include "devserver/cardmode/PokerHand.h"
#include "devserver/cardmode/tests/CardModeFixture.h"

namespace dh::devserver::test {
namespace {

using namespace std::chrono_literals;

// Error codes as the schema numbers them.
constexpr int64_t kTokenInvalid = 1003, kNeedLogin = 1009, kParamErr = 1015, kStageIllegal = 1101,
                  kNoDealNum = 1102, kPokerNumIllegal = 1103, kNoAbandonNum = 1104,
                  kNoPokerInHand = 1105;

// Card ids: suit Hearts 1, Clubs 2, Diamonds 3, Spades 4; rank 2..14.
int32_t Id(int32_t suit, int32_t rank) {
    return (suit - 1) * 13 + rank - 1;
}

std::vector<int32_t> HandOf(const Message& deal) {
    std::vector<int32_t> hand;
    for (const Message& card : deal.Messages(2)) hand.push_back(static_cast<int32_t>(card.Int(1)));
    return hand;
}

// The best-scoring play of up to five cards of the hand.
std::vector<int32_t> BestPlay(const std::vector<int32_t>& hand) {
    std::vector<int32_t> best;
    int64_t bestScore = -1;
    for (uint32_t mask = 1; mask < (1u << hand.size()); ++mask) {
        if (__builtin_popcount(mask) > 5) continue;
        std::vector<int32_t> play;
        std::vector<Card> cards;
        for (size_t i = 0; i < hand.size(); ++i)
            if (mask & (1u << i)) {
                play.push_back(hand[i]);
                cards.push_back(CardOf(hand[i]));
            }
        if (const int64_t score = ScoreHand(cards).total; score > bestScore) {
            bestScore = score;
            best = play;
        }
    }
    return best;
}

int64_t Total(const std::vector<int32_t>& play) {
    std::vector<Card> cards;
    for (int32_t id : play) cards.push_back(CardOf(id));
    return ScoreHand(cards).total;
}

class CardModeServerTest : public CardModeFixture {
  protected:
    // Logs in and starts a run; the dealt hand.
    std::vector<int32_t> StartRun(CardTestClient& client, const std::string& openId) {
        EXPECT_EQ(Login(client, Token(openId))->Int(1), 0);
        client.Send("quorvo.req_startgame", BoolPayload(false));
        EXPECT_EQ(client.ReceiveUntil("quorvo.rsp_startgame")->Int(1), 0);
        std::optional<Message> deal = client.ReceiveUntil("quorvo.ntf_dealpokers");
        // The start's cost, as a synchronised action: cutstrength, -1, opcut_StartGame.
        const std::optional<Message> sync = client.Last("quorvo.syncSpaceActions");
        EXPECT_TRUE(sync);
        if (sync) {
            const Message action = sync->Sub(1);
            EXPECT_EQ(action.Int(1), 2);
            EXPECT_EQ(action.Sub(2).Int(2), -1);
            EXPECT_EQ(action.Sub(2).Int(4), 11);
        }
        EXPECT_TRUE(deal && deal->Int(1) == 1);
        return deal ? HandOf(*deal) : std::vector<int32_t>{};
    }
    int64_t Play(CardTestClient& client, const std::vector<int32_t>& pokers) {
        client.Send("quorvo.req_playerdealpokers", PokersPayload(pokers));
        return client.ReceiveUntil("quorvo.rsp_playerdealpokers")->Int(1);
    }
    int64_t Abandon(CardTestClient& client, const std::vector<int32_t>& pokers) {
        client.Send("quorvo.req_playerabandonpokers", PokersPayload(pokers));
        return client.ReceiveUntil("quorvo.rsp_playerabandonpokers")->Int(1);
    }
    size_t Warnings(const std::string& part) const {
        size_t count = 0;
        for (const std::string& line : log.Messages(engine::LogLevel::Warning))
            count += line.rfind("card mode: ", 0) == 0 && line.find(part) != std::string::npos;
        return count;
    }
    // The server logs a connection's end on its own time: the other client keeps being answered
    // until the line is there.
    bool LoggedWhileAnswering(CardTestClient& other, engine::LogLevel level,
                              const std::string& part) {
        for (int i = 0; i < 200; ++i) {
            for (const std::string& line : log.Messages(level))
                if (line.rfind("card mode: ", 0) == 0 && line.find(part) != std::string::npos)
                    return true;
            if (!Answers(other)) return false;
        }
        return false;
    }
    // Pings and waits for the pong: the connection still answers, in order.
    bool Answers(CardTestClient& client) {
        client.Send("common.ping");
        const std::optional<Message> pong = client.ReceiveUntil("common.pong");
        return pong && pong->Int(1) == kNowMs;
    }
};

TEST_F(CardModeServerTest, LoginTakesGameCenterSessionsOnly) {
    auto client = Connect();
    client->Send("quorvo.req_startgame", BoolPayload(false));
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kNeedLogin);
    client->Send("quorvo.req_withdrawalcash");
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kNeedLogin);

    EXPECT_EQ(Login(*client, "0123456789abcdef0123456789abcdef")->Int(1), kTokenInvalid);
    EXPECT_EQ(Login(*client, "")->Int(1), kTokenInvalid);
    client->Send("quorvo.req_startgame", BoolPayload(false));
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kNeedLogin);

    const std::optional<Message> login = Login(*client, Token("alice"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Int(1), 0);
    EXPECT_EQ(login->Int(2), kNowMs / 1000);
    const std::optional<Message> user = client->Last("quorvo.rsp_user_data");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Int(3), 5);  // strength
    EXPECT_EQ(user->Int(6), 0);  // stars
    EXPECT_EQ(user->String(8), "alice");
    ASSERT_EQ(user->Messages(2).size(), 1u);
    EXPECT_EQ(user->Messages(2)[0].Int(1), 1);  // candy
    EXPECT_EQ(user->Messages(2)[0].Int(2), 100);
    EXPECT_TRUE(client->Last("quorvo.passTownInfos"));
}

TEST_F(CardModeServerTest, EveryHandTypeIsClassifiedAndScoredFromTheTable) {
    struct Case {
        std::vector<int32_t> cards;
        CardType type;
        int64_t total;  // (base chips + scoring cards' chips) × mult
    };
    const int32_t H = 1, C = 2, D = 3, S = 4;
    const Case cases[] = {
        {{Id(H, 14)}, CardType::HighCard, (5 + 11) * 1},
        {{Id(H, 2), Id(C, 9), Id(D, 13)}, CardType::HighCard, (5 + 10) * 1},
        {{Id(H, 7), Id(C, 7), Id(D, 2)}, CardType::Pair, (10 + 14) * 2},
        {{Id(H, 7), Id(C, 7), Id(D, 12), Id(S, 12), Id(H, 3)}, CardType::TwoPair, (20 + 34) * 2},
        {{Id(H, 9), Id(C, 9), Id(D, 9)}, CardType::ThreeOfKind, (30 + 27) * 3},
        {{Id(H, 2), Id(C, 3), Id(D, 4), Id(S, 5), Id(H, 6)}, CardType::Straight, (30 + 20) * 4},
        {{Id(H, 14), Id(C, 2), Id(D, 3), Id(S, 4), Id(H, 5)}, CardType::Straight, (30 + 25) * 4},
        {{Id(H, 10), Id(C, 11), Id(D, 12), Id(S, 13), Id(H, 14)},
         CardType::Straight,
         (30 + 51) * 4},
        {{Id(H, 2), Id(H, 5), Id(H, 9), Id(H, 11), Id(H, 13)}, CardType::Flush, (35 + 36) * 4},
        {{Id(H, 8), Id(C, 8), Id(D, 8), Id(S, 4), Id(H, 4)}, CardType::FullHouse, (40 + 32) * 4},
        {{Id(H, 6), Id(C, 6), Id(D, 6), Id(S, 6), Id(H, 14)}, CardType::FourOfKind, (60 + 24) * 7},
        {{Id(S, 9), Id(S, 10), Id(S, 11), Id(S, 12), Id(S, 13)},
         CardType::StraightFlush,
         (100 + 49) * 8},
        // The last three need a card twice: they are classified, though one deck never deals them.
        {{Id(H, 5), Id(C, 5), Id(D, 5), Id(S, 5), Id(H, 5)}, CardType::FiveOfKind, (120 + 25) * 12},
        {{Id(D, 3), Id(D, 3), Id(D, 3), Id(D, 12), Id(D, 12)},
         CardType::FlushHouse,
         (140 + 29) * 14},
        {{Id(C, 14), Id(C, 14), Id(C, 14), Id(C, 14), Id(C, 14)},
         CardType::FlushFive,
         (160 + 55) * 16},
        // Four cards are never a straight or a flush.
        {{Id(H, 2), Id(H, 3), Id(H, 4), Id(H, 5)}, CardType::HighCard, (5 + 5) * 1},
    };
    for (const Case& c : cases) {
        std::vector<Card> cards;
        for (int32_t id : c.cards) cards.push_back(CardOf(id));
        const HandScore score = ScoreHand(cards);
        EXPECT_EQ(score.type, c.type) << "case total " << c.total;
        EXPECT_EQ(score.total, c.total) << "type " << static_cast<int>(c.type);
    }
}

TEST_F(CardModeServerTest, SeededRunIsPlayedToItsEndWithTheServersScores) {
    auto client = Connect();
    std::vector<int32_t> hand = StartRun(*client, "bob");
    std::vector<int64_t> roundScores, moneys;
    int64_t lastScore = 0, stars = 0;
    int64_t target = 100, discards = 3, plays = 4;
    for (bool over = false; !over;) {
        // Discards the cards outside a weak best play while that cannot reach the target.
        while (discards > 0 && Total(BestPlay(hand)) * plays < target - lastScore) {
            std::vector<int32_t> rest;
            const std::vector<int32_t> kept = BestPlay(hand);
            for (int32_t id : hand)
                if (std::find(kept.begin(), kept.end(), id) == kept.end() && rest.size() < 5)
                    rest.push_back(id);
            if (rest.empty()) break;
            ASSERT_EQ(Abandon(*client, rest), 0);
            --discards;
            for (int32_t id : rest) hand.erase(std::find(hand.begin(), hand.end(), id));
            for (int32_t id : HandOf(*client->ReceiveUntil("quorvo.ntf_dealpokers")))
                hand.push_back(id);
        }
        const std::vector<int32_t> play = BestPlay(hand);
        --plays;
        client->Send("quorvo.req_playerdealpokers", PokersPayload(play));
        const std::optional<Message> answer = client->ReceiveUntil("quorvo.rsp_playerdealpokers");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->Int(1), 0);
        EXPECT_EQ(answer->Ints(2), play);
        // The answer adds up: (hand base + the scoring cards' chips) × mult.
        const std::vector<Message> scores = answer->Messages(3);
        ASSERT_FALSE(scores.empty());
        int64_t chips = 0;
        for (const Message& s : scores) chips += s.Int(1);
        const int64_t curscore = answer->Int(5);
        EXPECT_EQ(curscore - lastScore, chips * scores[0].Int(3));
        lastScore = curscore;
        for (int32_t id : play) hand.erase(std::find(hand.begin(), hand.end(), id));

        const std::optional<CardFrame> next = client->Receive();
        ASSERT_TRUE(next);
        if (next->id == ids.Id("quorvo.ntf_dealpokers")) {
            for (int32_t id : HandOf(Message::Of(next->payload))) hand.push_back(id);
            continue;
        }
        ASSERT_EQ(next->id, ids.Id("quorvo.ntf_quorvoresult"));
        const Message result = Message::Of(next->payload);
        roundScores.push_back(curscore);
        lastScore = 0;
        if (result.Int(1) == 0) break;
        for (const Message& money : result.Sub(2).Messages(2))
            moneys.push_back(money.Int(1) * 10 + money.Int(2));
        if (roundScores.size() % 3 == 0) {
            const std::optional<Message> towns = client->ReceiveUntil("quorvo.passTownInfos");
            ASSERT_TRUE(towns);
            stars = 0;
            for (const Message& entry : towns->Messages(1)) stars += entry.Int(2);
        }
        if (roundScores.size() == 9) break;
        client->Send("quorvo.req_startgame", BoolPayload(true));
        EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_startgame")->Int(1), 0);
        const std::optional<Message> town = client->ReceiveUntil("quorvo.qvTownLevelInfo");
        ASSERT_TRUE(town);
        target = town->Messages(3).back().Int(1);
        discards = 3;
        plays = 4;
        const std::optional<Message> deal = client->ReceiveUntil("quorvo.ntf_dealpokers");
        ASSERT_TRUE(deal);
        hand = HandOf(*deal);
    }
    // Each round's final score (targets 100 150 200 | 200 300 400 | 300 450 600).
    const std::vector<int64_t> expectedScores = {300, 172, 212, 236, 376, 596, 400, 484, 908};
    // Money per won round, as amount × 10 + getmoney_reason (1 round, 2 unused plays, 3 interest).
    const std::vector<int64_t> expectedMoneys = {31, 22, 41, 12, 13, 51, 12, 23, 31, 12, 33, 41, 22,
                                                 53, 51, 22, 53, 31, 22, 53, 41, 12, 53, 51, 53};
    EXPECT_EQ(roundScores, expectedScores);
    EXPECT_EQ(moneys, expectedMoneys);
    EXPECT_EQ(stars, 4);

    // The money is cashed out as candy, once.
    client->Send("quorvo.req_withdrawalcash");
    const std::optional<Message> cashed = client->ReceiveUntil("quorvo.rsp_withdrawalcash");
    ASSERT_TRUE(cashed);
    int64_t total = 0;
    for (int64_t m : moneys) total += m / 10;
    EXPECT_EQ(cashed->Int(1), total);
    EXPECT_EQ(accounts.ItemCount(accounts.FindAccount("bob").value(), 1), 100 + total);
    client->Send("quorvo.req_withdrawalcash");
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kStageIllegal);

    // The stars are the account's: in its data and in the ranking, for every session.
    auto other = Connect();
    other->Send("quorvo.req_login", LoginPayload(Token("bob")));
    const std::optional<Message> ranking = other->ReceiveUntil("quorvo.ranktypeinfo");
    ASSERT_TRUE(ranking);
    const std::optional<Message> user = other->Last("quorvo.rsp_user_data");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Int(6), 4);
    EXPECT_EQ(user->Int(3), 5);  // one strength back per town passed, at most 5
    const std::vector<Message> roles = ranking->Messages(2);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].String(2), "bob");
    EXPECT_EQ(roles[0].Int(3), 4);
    EXPECT_EQ(roles[0].Int(4), 1);
}

TEST_F(CardModeServerTest, IllegalPlaysAnswerTheirErrorCodes) {
    auto client = Connect();
    EXPECT_EQ(Login(*client, Token("carol"))->Int(1), 0);
    EXPECT_EQ(Play(*client, {1}), kStageIllegal);  // no run yet
    EXPECT_EQ(Abandon(*client, {1}), kStageIllegal);
    std::vector<int32_t> hand = StartRun(*client, "carol");
    ASSERT_EQ(hand.size(), 8u);
    int32_t absent = 1;
    while (std::find(hand.begin(), hand.end(), absent) != hand.end()) ++absent;
    struct Case {
        const char* name;
        std::vector<int32_t> pokers;
        int64_t result;
    };
    const Case cases[] = {
        {"no card", {}, kPokerNumIllegal},
        {"six cards", {hand[0], hand[1], hand[2], hand[3], hand[4], hand[5]}, kPokerNumIllegal},
        {"a card twice", {hand[0], hand[0]}, kPokerNumIllegal},
        {"a card not in the hand", {hand[0], absent}, kNoPokerInHand},
        {"no such card", {99}, kNoPokerInHand},
        {"a negative id", {-1}, kNoPokerInHand},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Play(*client, c.pokers), c.result) << c.name;
        EXPECT_EQ(Abandon(*client, c.pokers), c.result) << c.name;
    }
    client->Send("quorvo.req_startgame", BoolPayload(false));  // a run is on
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_startgame")->Int(1), kStageIllegal);
    client->Send("quorvo.req_startgame", BoolPayload(true));  // the round is not won
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_startgame")->Int(1), kStageIllegal);

    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Abandon(*client, {hand.back()}), 0);
        hand.pop_back();
        const std::optional<Message> drawn = client->ReceiveUntil("quorvo.ntf_dealpokers");
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->Int(1), 0);
        for (int32_t id : HandOf(*drawn)) hand.push_back(id);
    }
    EXPECT_EQ(Abandon(*client, {hand.back()}), kNoAbandonNum);

    // Four single low cards cannot reach the target: the round is lost, then no play is left.
    std::sort(hand.begin(), hand.end(),
              [](int32_t a, int32_t b) { return CardOf(a).rank < CardOf(b).rank; });
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Play(*client, {hand.front()}), 0);
        hand.erase(hand.begin());
        if (i < 3)
            for (int32_t id : HandOf(*client->ReceiveUntil("quorvo.ntf_dealpokers")))
                hand.push_back(id);
        std::sort(hand.begin(), hand.end(),
                  [](int32_t a, int32_t b) { return CardOf(a).rank < CardOf(b).rank; });
    }
    const std::optional<Message> lost = client->ReceiveUntil("quorvo.ntf_quorvoresult");
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->Int(1), 0);
    EXPECT_GT(lost->Sub(3).Int(1), 0);
    EXPECT_EQ(Play(*client, {hand.front()}), kNoDealNum);
    client->Send("quorvo.req_withdrawalcash");  // the money went with the round
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kStageIllegal);
}

TEST_F(CardModeServerTest, DroppedConnectionResumesTheRun) {
    std::vector<int32_t> hand;
    int64_t score = 0;
    {
        auto client = Connect();
        hand = StartRun(*client, "dave");
        const std::vector<int32_t> play = {hand[0], hand[1]};
        client->Send("quorvo.req_playerdealpokers", PokersPayload(play));
        score = client->ReceiveUntil("quorvo.rsp_playerdealpokers")->Int(5);
        hand.erase(hand.begin(), hand.begin() + 2);
        for (int32_t id : HandOf(*client->ReceiveUntil("quorvo.ntf_dealpokers")))
            hand.push_back(id);
        client->Drop();
    }
    // Also across a restart of the server: the run is in the database.
    StopServer();
    StartServer();
    auto again = Connect();
    EXPECT_EQ(Login(*again, Token("dave"))->Int(1), 0);
    const std::optional<Message> town = again->ReceiveUntil("quorvo.qvTownLevelInfo");
    ASSERT_TRUE(town);
    EXPECT_EQ(town->Int(1), 1);
    const Message round = town->Messages(3).back();
    EXPECT_EQ(round.Int(1), 100);  // the first round's target
    EXPECT_EQ(round.Sub(4).Int(4), score);
    EXPECT_EQ(round.Sub(4).Int(6), 3);  // plays left
    const std::optional<Message> deal = again->ReceiveUntil("quorvo.ntf_dealpokers");
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->Int(1), 1);
    EXPECT_EQ(HandOf(*deal), hand);
    EXPECT_EQ(Play(*again, {hand[0]}), 0);
}

// The strength a start cost comes back ten minutes later (moved server clock): with the next
// request as a synchronised action (addstrength, +1, opadd_Time), and in the user data.
TEST_F(CardModeServerTest, StrengthSpentOnAStartComesBackWithTime) {
    auto client = Connect();
    StartRun(*client, "erin");
    nowMs += (CardRules::kStrengthSeconds - 1) * 1000;
    client->Send("quorvo.req_startgame", BoolPayload(false));
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_startgame")->Int(1), kStageIllegal);
    EXPECT_FALSE(client->Last("quorvo.syncSpaceActions")) << "a point before its time";

    nowMs += 1000;
    client->Send("quorvo.req_startgame", BoolPayload(false));
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_startgame")->Int(1), kStageIllegal);
    const std::optional<Message> sync = client->Last("quorvo.syncSpaceActions");
    ASSERT_TRUE(sync);
    const Message action = sync->Sub(1);
    EXPECT_EQ(action.Int(1), 1);         // addstrength
    EXPECT_EQ(action.Sub(2).Int(2), 1);  // one point
    EXPECT_EQ(action.Sub(2).Int(3), 5);  // back to the maximum
    EXPECT_EQ(action.Sub(2).Int(4), 1);  // opadd_Time

    auto again = Connect();
    ASSERT_EQ(Login(*again, Token("erin"))->Int(1), 0);
    const std::optional<Message> user = again->Last("quorvo.rsp_user_data");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Int(3), 5);
    EXPECT_EQ(user->Int(4), nowMs / 1000);  // lastaddStrengthTime
}

// With the drop setting the server closes the first session to send that many frames once it
// has answered them; other sessions, and later ones, are left alone.
TEST_F(CardModeServerTest, TheDropSettingClosesOneSessionAfterItsFrames) {
    StopServer();
    dropAfterFrames = 2;
    StartServer();
    auto other = Connect();
    ASSERT_TRUE(Answers(*other));
    auto dropped = Connect();
    EXPECT_EQ(Login(*dropped, Token("fred"))->Int(1), 0);
    EXPECT_TRUE(Answers(*dropped));  // its second frame is answered, then the session closed
    EXPECT_TRUE(dropped->ClosedWithin(2s));
    EXPECT_TRUE(Answers(*other));  // the other's second frame: the drop is spent
    auto later = Connect();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Answers(*later));
    EXPECT_TRUE(Answers(*other));
}

TEST_F(CardModeServerTest, MalformedPayloadsAreAnsweredParamErr) {
    auto client = Connect();
    const std::string truncatedVarint = "\x08";
    const std::string lengthPastEnd =
        "\x0a\x10"
        "ab";
    client->Send("quorvo.req_login", lengthPastEnd);
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kParamErr);
    client->Send("quorvo.req_login", "\x08\x01");  // token as a number
    EXPECT_EQ(client->ReceiveUntil("quorvo.rsp_login")->Int(1), kParamErr);
    EXPECT_EQ(Login(*client, Token("erin"))->Int(1), 0);
    struct Case {
        const char* request;
        std::string payload;
        const char* answer;
    };
    const Case cases[] = {
        {"quorvo.req_startgame", truncatedVarint, "quorvo.rsp_startgame"},
        {"quorvo.req_startgame", "\x0a\x00", "quorvo.rsp_startgame"},
        {"quorvo.req_playerdealpokers", lengthPastEnd, "quorvo.rsp_playerdealpokers"},
        {"quorvo.req_playerdealpokers", std::string("\x0a\x01\x80", 3),
         "quorvo.rsp_playerdealpokers"},
        {"quorvo.req_playerabandonpokers", "\x0d\x01", "quorvo.rsp_playerabandonpokers"},
        {"quorvo.req_withdrawalcash", "\x07", "quorvo.rsp_login"},
    };
    for (const Case& c : cases) {
        client->Send(c.request, c.payload);
        const std::optional<Message> answer = client->ReceiveUntil(c.answer);
        ASSERT_TRUE(answer) << c.request;
        EXPECT_EQ(answer->Int(1), kParamErr) << c.request;
    }
}

TEST_F(CardModeServerTest, HostileInputLeavesOtherSessionsUnharmed) {
    auto bystander = Connect();
    StartRun(*bystander, "frank");

    // Frames too short for their head, or whose length disagrees, are ignored and logged.
    auto sloppy = Connect();
    sloppy->SendRaw(std::string("\x00\x00\x00\x07", 4));
    sloppy->SendRaw(std::string("\x00\x00\x00\x09\x00\x00\x00\x00\x03\xe9\x00", 11));
    sloppy->SendText("a text message");
    EXPECT_TRUE(Answers(*sloppy));
    EXPECT_EQ(Warnings("sent a malformed frame"), 2u);
    EXPECT_EQ(Warnings("sent a text message; ignored"), 1u);

    // Random payloads for every id, logged in or not: answers or silence, never a crash.
    std::mt19937 random(7);
    for (const bool loggedIn : {false, true}) {
        auto fuzzer = Connect();
        if (loggedIn) {
            EXPECT_EQ(Login(*fuzzer, Token("grace"))->Int(1), 0);
        }
        for (uint32_t id = 0; id <= 1112; id = id < 3 ? id + 1 : id < 1000 ? 1000 : id + 1) {
            if (id == ids.Id("quorvo.req_disconnect")) continue;  // ends the connection, below
            for (int i = 0; i < 4; ++i) {
                std::string payload(random() % 40, '\0');
                for (char& c : payload) c = static_cast<char>(random());
                fuzzer->SendRaw(EncodeCardFrame(static_cast<uint16_t>(id), payload));
            }
        }
        EXPECT_TRUE(Answers(*fuzzer)) << "logged in " << loggedIn;
    }

    auto leaving = Connect();
    leaving->Send("quorvo.req_disconnect", "\xff");
    EXPECT_TRUE(leaving->ReceiveUntil("quorvo.rsp_disconnect"));
    EXPECT_TRUE(leaving->ClosedWithin(2s));

    // A frame over the limit ends that connection only.
    auto greedy = Connect();
    greedy->Send("common.ping", std::string(8000, 'x'));
    EXPECT_TRUE(greedy->ClosedWithin(2s));
    EXPECT_TRUE(LoggedWhileAnswering(*bystander, engine::LogLevel::Warning,
                                     "sent a frame over 4096 bytes; closing"));

    // A peer that leaves in the middle of a frame: a masked binary frame announcing 111 bytes,
    // then 20 of them.
    {
        auto halfway = Connect();
        std::string raw = {'\x82', static_cast<char>(0x80 | 111), 1, 2, 3, 4};
        raw += std::string(20, 'y');
        halfway->SendRawSocket(raw);
        halfway->Drop();
    }
    EXPECT_TRUE(LoggedWhileAnswering(*bystander, engine::LogLevel::Info, "ended: "));
    EXPECT_EQ(Play(*bystander, {0}), kNoPokerInHand);  // the bystander's run is as it was
}

}  // namespace
}  // namespace dh::devserver::test
