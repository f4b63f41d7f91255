#pragma once
// Poker hands of the card mode: the 52 cards (ids 1..52), the classification of 1 to 5 played
// cards into a `cardtype`, and their score: (base chips of the hand type + the chips of the
// cards that make the hand) × the hand type's multiplier.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dh::devserver {

// The `cardtype` values of the schema.
enum class CardType : int32_t {
    HighCard = 1,
    Pair,
    TwoPair,
    ThreeOfKind,
    Straight,
    Flush,
    FullHouse,
    FourOfKind,
    StraightFlush,
    FiveOfKind,
    FlushHouse,
    FlushFive
};

struct Card {
    int32_t id = 0;     // 1..52
    int32_t color = 0;  // `pokercolor`: Hearts 1, Clubs 2, Diamonds 3, Spades 4
    int32_t rank = 0;   // 2..14 (ace high; a straight may also run A-2-3-4-5)
};

inline constexpr int32_t kDeckSize = 52;
inline constexpr size_t kMaxPlayedCards = 5;

// Card id = (color - 1) * 13 + (rank - 1): ids 1..13 are the hearts 2..A, 14..26 the clubs …
Card CardOf(int32_t id);
bool IsCardId(int32_t id);
// Chips of one card: its rank for 2..10, 10 for J, Q, K, 11 for A.
int32_t CardChips(const Card& card);

struct HandTypeRow {
    int32_t chips;
    int32_t mult;
};
// Base chips and multiplier of each hand type.
HandTypeRow HandTable(CardType type);

struct HandScore {
    CardType type = CardType::HighCard;
    std::vector<Card> scoring;  // the cards that make the hand, in play order
    int64_t chips = 0;          // base chips + the scoring cards' chips
    int64_t mult = 1;
    int64_t total = 0;  // chips × mult
};

// 1..5 cards (duplicates allowed: five of a kind and its flushes need more than one deck).
CardType ClassifyHand(const std::vector<Card>& cards);
HandScore ScoreHand(const std::vector<Card>& cards);

}  // namespace dh::devserver
