#pragma once
// One account's card-mode progress and the rules of a run, without any I/O.
//
// A run is three towns of three rounds. Each round shuffles a fresh 52-card deck from the
// run's seeded generator and deals a hand of 8; the player has 4 plays (1..5 cards, scored by
// PokerHand) and 3 discards (1..5 cards, redrawn) to reach the round's target score. A won
// round pays money (round money, 1 per unused play, interest of 1 per 5 held, at most 5); the
// next round starts on request. Passing a town's last round gives the town 1 star plus 1 for
// each of its rounds scored at twice the target (at most 3) and 1 strength back. A run costs
// 1 strength; its money is cashed out (as candy) between rounds or after the last town, and
// is lost with a lost round. Below the maximum, strength comes back by itself: one point
// every ten minutes, counted from `lastAddStrengthTime`.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devserver/cardmode/PokerHand.h"

namespace dh::devserver {

// `error_code` values the rules answer with.
enum class CardResult : int32_t {
    Success = 0,
    ParamErr = 1015,
    ItemNotEnough = 1017,
    BattleStageIllegal = 1101,
    BattleNoDealNum = 1102,
    PokerNumIllegal = 1103,
    BattleNoAbandonNum = 1104,
    NoPokerInHand = 1105,
};

// Lost: the plays of a round ran out below its target; the run is over.
enum class RunStage { Idle, Playing, RoundWon, Finished, Lost };

// `getmoney_reason`.
enum class MoneyReason : int32_t { Round = 1, LeftDeal = 2, Interest = 3 };

struct MoneyGrant {
    MoneyReason reason;
    int32_t amount;
};

struct CardRules {
    static constexpr int kTowns = 3;
    static constexpr int kRoundsPerTown = 3;
    static constexpr size_t kHandSize = 8;
    static constexpr int32_t kPlays = 4;
    static constexpr int32_t kDiscards = 3;
    static constexpr int32_t kMaxStrength = 5;
    static constexpr int32_t kStartCost = 1;
    static constexpr int64_t kStrengthSeconds = 600;  // one point of strength comes back
    // 100 × town × (1, 1.5, 2) for the rounds of a town.
    static int64_t TargetScore(int town, int round);
    static int32_t RoundMoney(int round) { return 2 + round; }
};

struct PlayOutcome {
    CardResult result = CardResult::Success;
    HandScore hand;
    std::vector<int32_t> drawn;  // cards dealt in place of the played ones
    bool roundWon = false;
    bool roundLost = false;
    std::vector<MoneyGrant> money;  // when the round is won
    bool townPassed = false;
    int32_t townStars = 0;  // when the town is passed
};

struct CardAccount {
    int32_t strength = CardRules::kMaxStrength;
    // Unix seconds from which the next point of strength accrues (at the maximum: the last
    // time it was checked); 0 before the first check.
    int64_t lastAddStrengthTime = 0;
    int32_t lastActionId = 0;
    std::map<int32_t, int32_t> passStars;  // town → best stars
    int64_t runsStarted = 0;

    RunStage stage = RunStage::Idle;
    uint64_t rng = 0;
    int town = 1, round = 1;
    std::vector<int32_t> deck, hand;
    int32_t playsLeft = 0, discardsLeft = 0;
    int64_t score = 0;
    int32_t money = 0, roundStartMoney = 0;
    int32_t doubledRounds = 0;  // rounds of this town scored at twice the target

    int32_t StarTotal() const;
    int64_t Target() const { return CardRules::TargetScore(town, round); }

    // Gives back the strength accrued by `now` (Unix seconds); the points added. The
    // remainder towards the next point is kept; a clock that went back adds nothing.
    int32_t RegenerateStrength(int64_t now);
    // A new run from the seed (costs strength): deals the first hand.
    CardResult StartRun(uint64_t seed);
    // The next round after a won one: deals its hand.
    CardResult NextRound();
    PlayOutcome Play(const std::vector<int32_t>& pokers);
    // Discards and redraws; `drawn` receives the new cards.
    CardResult Abandon(const std::vector<int32_t>& pokers, std::vector<int32_t>& drawn);
    // Ends the run between rounds or after it, giving its money; BattleStageIllegal otherwise.
    CardResult Withdraw(int32_t& cashed);

    std::string ToJson() const;
    // False when the text is not a stored account.
    bool FromJson(const std::string& text);

  private:
    void DealRound();
    std::vector<int32_t> Draw(size_t count);
    CardResult CheckCards(const std::vector<int32_t>& pokers) const;
    std::vector<MoneyGrant> WinRound();
    uint64_t NextRandom();
};

}  // namespace dh::devserver
