/*
 * Runs one player's card game as a state machine over stage. StartRun pays strength and deals a
 * round; Play and Abandon spend its plays and discards until the target is reached or the plays
 * run out. A won round leads to NextRound, which deals again, or to Withdraw, which cashes the
 * money and goes idle. Each of these actions checks the stage first and reports a refusal as a
 * CardResult. The shuffles draw on the saved rng, so a run restored from JSON continues with the
 * same deals.
 */
#include "devserver/cardmode/CardRun.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace dh::devserver {

// Town 1 round 1 needs 50 * 1 * 2 = 100 points, and town 2 round 3 needs 50 * 2 * 4 = 400.
int64_t CardRules::TargetScore(int town, int round) {
    return 50 * town * (round + 1);
}

int32_t CardAccount::StarTotal() const {
    int32_t total = 0;
    for (const auto& entry : passStars) total += entry.second;
    return total;
}

// splitmix64: small, fast and the same everywhere, so a seed always deals the same run.
uint64_t CardAccount::NextRandom() {
    uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void CardAccount::DealRound() {
    deck.clear();
    // The deck is rebuilt in a fixed order before the shuffle, so the deal depends on rng alone
    // and not on what the last round left behind.
    for (int32_t id = kDeckSize; id >= 1; --id) deck.push_back(id);
    // Swaps each position with a random one at or below it. rng runs on from round to round, so a
    // seed fixes the whole sequence of deals.
    for (size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[NextRandom() % (i + 1)]);
    hand.clear();
    hand = Draw(CardRules::kHandSize);
    playsLeft = CardRules::kPlays;
    discardsLeft = CardRules::kDiscards;
    score = 0;
    roundStartMoney = money;
    stage = RunStage::Playing;
}

// Takes cards from the back of the deck, adds them to hand and also returns them. The result is
// shorter than count when the deck runs out.
std::vector<int32_t> CardAccount::Draw(size_t count) {
    std::vector<int32_t> drawn;
    while (drawn.size() < count && !deck.empty()) {
        drawn.push_back(deck.back());
        deck.pop_back();
    }
    hand.insert(hand.end(), drawn.begin(), drawn.end());
    return drawn;
}

// Credits whole elapsed intervals up to the maximum. While strength is full, or when no time was
// recorded yet, the clock just restarts at now, so time spent full earns nothing later. A clock
// that has gone back adds nothing.
int32_t CardAccount::RegenerateStrength(int64_t now) {
    if (strength >= CardRules::kMaxStrength || lastAddStrengthTime == 0) {
        lastAddStrengthTime = now;
        return 0;
    }
    if (now <= lastAddStrengthTime) return 0;
    const int64_t points = (now - lastAddStrengthTime) / CardRules::kStrengthSeconds;
    // The minimum is taken in 64 bits, so a very long absence is capped before the narrowing cast.
    const int32_t added =
        static_cast<int32_t>(std::min<int64_t>(points, CardRules::kMaxStrength - strength));
    strength += added;
    // Below the maximum the clock moves by whole intervals only: after two and a half, two points
    // are added and the half still counts towards the next.
    lastAddStrengthTime = strength >= CardRules::kMaxStrength
                              ? now
                              : lastAddStrengthTime + points * CardRules::kStrengthSeconds;
    return added;
}

// Both refusals come before any change, so a rejected start costs no strength. A run that is lost,
// finished or withdrawn can be replaced by a new one.
CardResult CardAccount::StartRun(uint64_t seed) {
    if (stage == RunStage::Playing || stage == RunStage::RoundWon)
        return CardResult::BattleStageIllegal;
    if (strength < CardRules::kStartCost) return CardResult::ItemNotEnough;
    strength -= CardRules::kStartCost;
    ++runsStarted;
    rng = seed;
    town = 1;
    round = 1;
    money = 0;
    doubledRounds = 0;
    DealRound();
    return CardResult::Success;
}

CardResult CardAccount::NextRound() {
    if (stage != RunStage::RoundWon) return CardResult::BattleStageIllegal;
    if (round == CardRules::kRoundsPerTown) {
        ++town;
        round = 1;
        doubledRounds = 0;
    } else {
        ++round;
    }
    DealRound();
    return CardResult::Success;
}

// Play and Abandon erase each id by looking it up in hand without a further check, so they depend
// on this test for ids that are distinct and held.
CardResult CardAccount::CheckCards(const std::vector<int32_t>& pokers) const {
    if (pokers.empty() || pokers.size() > kMaxPlayedCards) return CardResult::PokerNumIllegal;
    if (std::set<int32_t>(pokers.begin(), pokers.end()).size() != pokers.size())
        return CardResult::PokerNumIllegal;
    for (int32_t id : pokers)
        if (std::find(hand.begin(), hand.end(), id) == hand.end()) return CardResult::NoPokerInHand;
    return CardResult::Success;
}

std::vector<MoneyGrant> CardAccount::WinRound() {
    std::vector<MoneyGrant> grants{{MoneyReason::Round, CardRules::RoundMoney(round)}};
    if (playsLeft > 0) grants.push_back({MoneyReason::LeftDeal, playsLeft});
    // Interest is worked out before the grants are added: 17 money earns 3, and from 25 upwards it
    // stays at 5. Each unused play adds 1 as well.
    const int32_t interest = std::min(money / 5, 5);
    if (interest > 0) grants.push_back({MoneyReason::Interest, interest});
    for (const MoneyGrant& grant : grants) money += grant.amount;
    return grants;
}

PlayOutcome CardAccount::Play(const std::vector<int32_t>& pokers) {
    PlayOutcome outcome;
    // Lost passes this check on purpose of the answer: its playsLeft is 0, so the next check
    // reports BattleNoDealNum instead of an illegal stage.
    if (stage != RunStage::Playing && stage != RunStage::Lost) {
        outcome.result = CardResult::BattleStageIllegal;
        return outcome;
    }
    if (playsLeft <= 0) {
        outcome.result = CardResult::BattleNoDealNum;
        return outcome;
    }
    if ((outcome.result = CheckCards(pokers)) != CardResult::Success) return outcome;
    std::vector<Card> cards;
    for (int32_t id : pokers) {
        cards.push_back(CardOf(id));
        hand.erase(std::find(hand.begin(), hand.end(), id));
    }
    outcome.hand = ScoreHand(cards);
    score += outcome.hand.total;
    --playsLeft;
    if (score >= Target()) {
        outcome.roundWon = true;
        // Counted before the stars are worked out below, so the town's last round counts too. With
        // a target of 100, a score of 200 is enough.
        if (score >= 2 * Target()) ++doubledRounds;
        outcome.money = WinRound();
        stage = RunStage::RoundWon;
        if (round == CardRules::kRoundsPerTown) {
            outcome.townPassed = true;
            // One star for passing and one for each doubled round, at most three: no doubled round
            // gives 1, two or more give 3.
            outcome.townStars = std::min(3, 1 + doubledRounds);
            // A replayed town keeps its best result; a town not passed before starts from 0.
            passStars[town] = std::max(passStars[town], outcome.townStars);
            strength = std::min(CardRules::kMaxStrength, strength + 1);
            if (town == CardRules::kTowns) stage = RunStage::Finished;
        }
    } else if (playsLeft == 0) {
        outcome.roundLost = true;
        stage = RunStage::Lost;
        money = 0;
    } else {
        // The hand is refilled only while the round goes on, since a won round is followed by a
        // fresh deal.
        outcome.drawn = Draw(pokers.size());
    }
    return outcome;
}

// Swaps cards for new ones at the cost of a discard, leaving score and playsLeft alone. A refused
// request changes nothing, and drawn is filled only on success.
CardResult CardAccount::Abandon(const std::vector<int32_t>& pokers, std::vector<int32_t>& drawn) {
    if (stage != RunStage::Playing) return CardResult::BattleStageIllegal;
    if (discardsLeft <= 0) return CardResult::BattleNoAbandonNum;
    if (const CardResult checked = CheckCards(pokers); checked != CardResult::Success)
        return checked;
    for (int32_t id : pokers) hand.erase(std::find(hand.begin(), hand.end(), id));
    --discardsLeft;
    drawn = Draw(pokers.size());
    return CardResult::Success;
}

// Cashing out ends the run, so a won round can be withdrawn or continued but not both. cashed is
// set only on success.
CardResult CardAccount::Withdraw(int32_t& cashed) {
    if (stage != RunStage::RoundWon && stage != RunStage::Finished)
        return CardResult::BattleStageIllegal;
    cashed = money;
    money = 0;
    stage = RunStage::Idle;
    return CardResult::Success;
}

// The key names must match those in FromJson, which rejects a record lacking any key but
// lastAddStrengthTime. Town numbers become strings because JSON object keys must be strings.
std::string CardAccount::ToJson() const {
    nlohmann::json stars = nlohmann::json::object();
    for (const auto& [t, s] : passStars) stars[std::to_string(t)] = s;
    const nlohmann::json json = {{"strength", strength},
                                 {"lastAddStrengthTime", lastAddStrengthTime},
                                 {"lastActionId", lastActionId},
                                 {"passStars", stars},
                                 {"runsStarted", runsStarted},
                                 {"stage", static_cast<int>(stage)},
                                 {"rng", rng},
                                 {"town", town},
                                 {"round", round},
                                 {"deck", deck},
                                 {"hand", hand},
                                 {"playsLeft", playsLeft},
                                 {"discardsLeft", discardsLeft},
                                 {"score", score},
                                 {"money", money},
                                 {"roundStartMoney", roundStartMoney},
                                 {"doubledRounds", doubledRounds}};
    return json.dump();
}

bool CardAccount::FromJson(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return false;
    try {
        // Fields are read into a separate account and moved over only at the end, so a record
        // rejected halfway leaves this one as it was.
        CardAccount read;
        read.strength = json.at("strength").get<int32_t>();
        // The default of 0 makes RegenerateStrength start its clock at the next call.
        read.lastAddStrengthTime = json.value("lastAddStrengthTime", int64_t{0});  // older records
        read.lastActionId = json.at("lastActionId").get<int32_t>();
        for (const auto& [t, s] : json.at("passStars").items())
            read.passStars[std::stoi(t)] = s.get<int32_t>();
        read.runsStarted = json.at("runsStarted").get<int64_t>();
        const int stageValue = json.at("stage").get<int>();
        // The bound relies on Lost having the highest stage value; a stage added after it would be
        // rejected here.
        if (stageValue < 0 || stageValue > static_cast<int>(RunStage::Lost)) return false;
        read.stage = static_cast<RunStage>(stageValue);
        read.rng = json.at("rng").get<uint64_t>();
        read.town = json.at("town").get<int>();
        read.round = json.at("round").get<int>();
        read.deck = json.at("deck").get<std::vector<int32_t>>();
        read.hand = json.at("hand").get<std::vector<int32_t>>();
        read.playsLeft = json.at("playsLeft").get<int32_t>();
        read.discardsLeft = json.at("discardsLeft").get<int32_t>();
        read.score = json.at("score").get<int64_t>();
        read.money = json.at("money").get<int32_t>();
        read.roundStartMoney = json.at("roundStartMoney").get<int32_t>();
        read.doubledRounds = json.at("doubledRounds").get<int32_t>();
        *this = std::move(read);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace dh::devserver
