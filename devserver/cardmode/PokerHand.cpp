/*
 * Classifies a set of played cards and computes its score. ScoreHand drives the work: it asks
 * ClassifyHand for the type, picks the cards that count, then adds their chips to the type's base
 * and multiplies. ClassifyHand combines three independent facts, the sizes of the equal-rank
 * groups, flush and straight, and tests them in a fixed order of precedence. All functions are
 * stateless, and the rank-indexed counts rely on ranks staying within 2..14, as CardOf yields for
 * valid ids.
 */
#include "devserver/cardmode/PokerHand.h"

#include <algorithm>
#include <array>

namespace dh::devserver {
namespace {

constexpr int32_t kRanks = 13;

// How many cards of each rank, largest group first.
std::vector<int> GroupSizes(const std::vector<Card>& cards) {
    // Fifteen slots let a rank up to 14 index directly; slots 0 and 1 stay empty.
    std::array<int, 15> counts{};
    for (const Card& card : cards) ++counts[card.rank];
    std::vector<int> sizes;
    for (int count : counts)
        if (count > 0) sizes.push_back(count);
    // Sorting through reverse iterators gives descending order, which lets ClassifyHand read the
    // largest and second group from the front.
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

bool IsFlush(const std::vector<Card>& cards) {
    return cards.size() == kMaxPlayedCards &&
           std::all_of(cards.begin(), cards.end(),
                       [&](const Card& card) { return card.color == cards.front().color; });
}

bool IsStraight(const std::vector<Card>& cards) {
    if (cards.size() != kMaxPlayedCards) return false;
    std::vector<int32_t> ranks;
    for (const Card& card : cards) ranks.push_back(card.rank);
    std::sort(ranks.begin(), ranks.end());
    // Without this check 2, 3, 4, 6, 6 would pass as a straight, since its spread is also 4.
    if (std::adjacent_find(ranks.begin(), ranks.end()) != ranks.end()) return false;
    // The ace counts as 14, so A-2-3-4-5 has a spread of 12 and needs its own comparison.
    const bool wheel = ranks == std::vector<int32_t>{2, 3, 4, 5, 14};
    return wheel || ranks.back() - ranks.front() == 4;
}

// True for the types in which all five cards count. The others can include side cards that add no
// chips, so ScoreHand filters them through GroupedCards.
bool UsesAllCards(CardType type) {
    switch (type) {
        case CardType::Straight:
        case CardType::Flush:
        case CardType::FullHouse:
        case CardType::StraightFlush:
        case CardType::FiveOfKind:
        case CardType::FlushHouse:
        case CardType::FlushFive:
            return true;
        default:
            return false;
    }
}

// The cards that make a hand of groups (pairs, threes, fours): every card whose rank occurs at
// least `minGroup` times; for a high card, the first card of the highest rank.
std::vector<Card> GroupedCards(const std::vector<Card>& cards, int minGroup) {
    std::array<int, 15> counts{};
    for (const Card& card : cards) ++counts[card.rank];
    std::vector<Card> scoring;
    // max_element returns the first of equal maxima and must not be dereferenced for an empty
    // hand; ScoreHand returns before that can happen.
    if (minGroup == 1) {
        scoring.push_back(
            *std::max_element(cards.begin(), cards.end(),
                              [](const Card& a, const Card& b) { return a.rank < b.rank; }));
        return scoring;
    }
    for (const Card& card : cards)
        if (counts[card.rank] >= minGroup) scoring.push_back(card);
    return scoring;
}

}  // namespace

bool IsCardId(int32_t id) {
    return id >= 1 && id <= kDeckSize;
}

Card CardOf(int32_t id) {
    // Id 13 gives colour 12 / 13 + 1 = 1 and rank 12 % 13 + 2 = 14, the ace of hearts; id 14 gives
    // colour 2 and rank 2. Ids are not checked here, so callers with outside input need IsCardId
    // first.
    return {id, (id - 1) / kRanks + 1, (id - 1) % kRanks + 2};
}

int32_t CardChips(const Card& card) {
    // The ace must be handled before the cap, which would otherwise give it 10.
    if (card.rank == 14) return 11;
    return std::min(card.rank, 10);
}

HandTypeRow HandTable(CardType type) {
    switch (type) {
        case CardType::HighCard:
            return {5, 1};
        case CardType::Pair:
            return {10, 2};
        case CardType::TwoPair:
            return {20, 2};
        case CardType::ThreeOfKind:
            return {30, 3};
        case CardType::Straight:
            return {30, 4};
        case CardType::Flush:
            return {35, 4};
        case CardType::FullHouse:
            return {40, 4};
        case CardType::FourOfKind:
            return {60, 7};
        case CardType::StraightFlush:
            return {100, 8};
        case CardType::FiveOfKind:
            return {120, 12};
        case CardType::FlushHouse:
            return {140, 14};
        case CardType::FlushFive:
            return {160, 16};
    }
    return {0, 0};
}

// The order of the tests decides hands that fit several types. The flush variants of five of a
// kind and full house come before the plain flush, and so does four of a kind, which can share one
// colour when cards repeat. A hand with any repeated rank is never a straight.
CardType ClassifyHand(const std::vector<Card>& cards) {
    const std::vector<int> groups = GroupSizes(cards);
    const bool flush = IsFlush(cards);
    const bool straight = IsStraight(cards);
    const int largest = groups.empty() ? 0 : groups[0];
    const int second = groups.size() > 1 ? groups[1] : 0;
    if (largest == 5) return flush ? CardType::FlushFive : CardType::FiveOfKind;
    if (largest == 3 && second == 2) return flush ? CardType::FlushHouse : CardType::FullHouse;
    if (straight && flush) return CardType::StraightFlush;
    if (largest == 4) return CardType::FourOfKind;
    if (flush) return CardType::Flush;
    if (straight) return CardType::Straight;
    if (largest == 3) return CardType::ThreeOfKind;
    if (largest == 2 && second == 2) return CardType::TwoPair;
    if (largest == 2) return CardType::Pair;
    return CardType::HighCard;
}

HandScore ScoreHand(const std::vector<Card>& cards) {
    HandScore score;
    // An empty play keeps the default score with a total of 0.
    if (cards.empty()) return score;
    score.type = ClassifyHand(cards);
    if (UsesAllCards(score.type)) {
        score.scoring = cards;
    } else {
        // Pair and two pair share the threshold 2, as GroupedCards collects every rank that
        // reaches it.
        const int minGroup = score.type == CardType::HighCard      ? 1
                             : score.type == CardType::FourOfKind  ? 4
                             : score.type == CardType::ThreeOfKind ? 3
                                                                   : 2;
        score.scoring = GroupedCards(cards, minGroup);
    }
    // Two sevens and a 2 make a pair: 10 + 7 + 7 = 24 chips, times 2, gives 48; the 2 adds
    // nothing.
    const HandTypeRow row = HandTable(score.type);
    score.chips = row.chips;
    for (const Card& card : score.scoring) score.chips += CardChips(card);
    score.mult = row.mult;
    score.total = score.chips * score.mult;
    return score;
}

}  // namespace dh::devserver
