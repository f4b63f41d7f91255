/*
 * Turns each request frame into the list of answer frames, in sending order, for one player's
 * connection. Handle finds the message name for the id, deals with ping, login and disconnect
 * itself and passes the rest to HandleRun once a login has set uid_. The game rules live in the
 * shared CardAccount: a method here reads the fields, calls the rule, saves on success and
 * describes the new state through the Send methods, which append to out_. Messages are written
 * field by field by number, so those numbers are the protocol with the client.
 */
#include "devserver/cardmode/CardModeHandler.h"

#include <chrono>
#include <random>

#include "devserver/cardmode/CardModeStore.h"
#include "devserver/cardmode/MessageIds.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

// `error_code` values beyond the rules' own.
constexpr int32_t kSystemUnknown = 1;
// The first answers a login whose session is not found, the second any run request made before a
// login.
constexpr int32_t kTokenInvalid = 1003;
constexpr int32_t kNeedLogin = 1009;
constexpr int32_t kParamErr = static_cast<int32_t>(CardResult::ParamErr);

// `syncAction_Type`, `opStrengthReason`, `opItemReason`, `emRankType` values.
constexpr int32_t kAddStrength = 1, kCutStrength = 2, kAddItems = 3, kGameLegal = 5;
// The last 1 is a reason for items, not for strength, so it does not clash with the first.
constexpr int32_t kOpAddTime = 1, kOpAddWin = 3, kOpCutStartGame = 11, kOpAddPass = 1;
constexpr int32_t kNormalCard = 1;
constexpr int32_t kCandy = 1;  // the game-center item the run's money is cashed into
constexpr int kRankingSize = 10;

ProtoWriter PokerInfo(int32_t id) {
    const Card card = CardOf(id);
    ProtoWriter info;
    info.Int(1, card.id);
    info.Int(2, kNormalCard);
    info.Int(3, card.color);
    info.Int(4, card.rank);
    return info;
}

// Used for two kinds of line: the hand as a whole, with byPoker 0 and its multiplier, and one
// scoring card, with its id and no multiplier.
ProtoWriter ScoreInfo(int64_t score, int32_t byPoker, int64_t addPre, CardType type) {
    ProtoWriter info;
    info.Int(1, score);
    info.Int(2, byPoker);
    info.Int(3, addPre);
    info.Int(4, static_cast<int32_t>(type));
    return info;
}

// The cards of a play or discard request; nullopt when the payload is malformed.
std::optional<std::vector<int32_t>> Pokers(bool wellFormed, const std::vector<ProtoField>& fields) {
    std::vector<int32_t> pokers;
    // A malformed request is passed on as nullopt, so the play and discard methods can still
    // answer it with their own message and the current counts.
    if (!wellFormed || !ReadRepeatedInts(fields, 1, pokers)) return std::nullopt;
    return pokers;
}

}  // namespace

std::vector<CardFrame> CardModeHandler::Handle(const CardFrame& request) {
    out_.clear();
    const std::string name = context_.ids->Name(request.id);
    Fields fields;
    // The payload is parsed before the message is known; each branch then decides how a malformed
    // one is answered, since the error goes out under a different message name.
    const bool wellFormed = ParseProto(request.payload, fields);
    if (name.empty()) {
        engine::Log::Warning("card mode: unknown message id " + std::to_string(request.id));
        return {};
    }
    if (name == "common.ping") {
        if (!wellFormed) {
            engine::Log::Warning("card mode: a malformed ping; ignored");
            return {};
        }
        ProtoWriter pong;
        pong.Int(1, NowMs());
        Send("common.pong", pong);
    } else if (name == "quorvo.req_login") {
        wellFormed ? Login(fields) : SendResult("quorvo.rsp_login", kParamErr);
    } else if (name == "quorvo.req_disconnect") {
        Send("quorvo.rsp_disconnect", ProtoWriter());
        // Only a request to close: the connection reads it through WantsClose after it has queued
        // this answer.
        wantsClose_ = true;
    } else if (uid_ == 0) {
        // Whatever was asked, the refusal comes as a login answer.
        SendResult("quorvo.rsp_login", kNeedLogin);
    } else {
        HandleRun(name, wellFormed, fields);
    }
    return std::move(out_);
}

// Reached only with a player logged in, since the strength update and the run methods work on that
// player's account. A known message name that is no request is logged and gets no answer of its
// own, though a strength action may still go out.
void CardModeHandler::HandleRun(const std::string& name, bool wellFormed, const Fields& fields) {
    RegenerateStrength();
    if (name == "quorvo.req_startgame") {
        wellFormed ? StartGame(fields) : SendResult("quorvo.rsp_startgame", kParamErr);
    } else if (name == "quorvo.req_playerdealpokers") {
        PlayPokers(Pokers(wellFormed, fields));
    } else if (name == "quorvo.req_playerabandonpokers") {
        AbandonPokers(Pokers(wellFormed, fields));
    } else if (name == "quorvo.req_withdrawalcash") {
        wellFormed ? Withdraw() : SendResult("quorvo.rsp_login", kParamErr);
    } else {
        engine::Log::Warning("card mode: " + name + " is not a request");
    }
}

void CardModeHandler::Login(const Fields& fields) {
    std::string token, device;
    int64_t uid = 0;
    // A login without a readable token leaves an earlier login on this connection in place; only a
    // failed session lookup ends it.
    if (!ReadString(fields, 1, token)) return SendResult("quorvo.rsp_login", kParamErr);
    if (token.empty() || !context_.accounts->FindSession(token, uid, openId_, device)) {
        engine::Log::Warning("card mode: login with an unknown session");
        uid_ = 0;  // a failed login ends the connection's previous one
        return SendResult("quorvo.rsp_login", kTokenInvalid);
    }
    // Has to be set before Account() is used, which looks the account up by it.
    uid_ = uid;
    // The user data shows the strength accrued while the player was away.
    if (Account().RegenerateStrength(NowMs() / 1000) > 0) Save();
    ProtoWriter answer;
    answer.Int(2, NowMs() / 1000);
    Send("quorvo.rsp_login", answer);
    SendUserData();
    SendPassTowns();
    SendRanking();
    const CardAccount& account = Account();
    // A player who comes back in the middle of a run gets the town again, and while a round is
    // being played also the whole hand, marked as a beginning deal.
    if (account.stage != RunStage::Idle) SendTownInfo();
    if (account.stage == RunStage::Playing) SendDeal(true, account.hand);
}

void CardModeHandler::StartGame(const Fields& fields) {
    int64_t isNext = 0;
    if (!ReadInt(fields, 1, isNext)) return SendResult("quorvo.rsp_startgame", kParamErr);
    CardAccount& account = Account();
    // A nonzero flag goes on to the next round of the current run; zero starts a new run with a
    // fresh seed.
    const CardResult result = isNext ? account.NextRound() : account.StartRun(RunSeed());
    SendResult("quorvo.rsp_startgame", static_cast<int32_t>(result));
    if (result != CardResult::Success) return;
    // Only a new run costs strength, so only then does the client get the cut; the change is sent
    // as a negative number.
    if (!isNext) SendStrengthAction(kCutStrength, -CardRules::kStartCost, kOpCutStartGame);
    Save();
    SendTownInfo();
    SendDeal(true, account.hand);
}

void CardModeHandler::PlayPokers(const std::optional<std::vector<int32_t>>& pokers) {
    ProtoWriter answer;
    CardAccount& account = Account();
    // Kept because Play may raise the strength when a town is passed. The difference is what gets
    // reported: from 20 to 25 sends 5, and no change sends no action.
    const int32_t strengthBefore = account.strength;
    PlayOutcome outcome;
    if (pokers)
        outcome = account.Play(*pokers);
    else
        outcome.result = CardResult::ParamErr;
    answer.Int(1, static_cast<int32_t>(outcome.result));
    // Success also implies that pokers has a value, since nullopt was turned into ParamErr above;
    // that makes it valid to dereference here.
    if (outcome.result == CardResult::Success) {
        answer.PackedInts(2, *pokers);
        const HandScore& hand = outcome.hand;
        // The first entry gives the base chips and multiplier of the hand type, and then each
        // scoring card adds an entry with its own chips.
        answer.Message(3, ScoreInfo(HandTable(hand.type).chips, 0, hand.mult, hand.type));
        for (const Card& card : hand.scoring)
            answer.Message(3, ScoreInfo(CardChips(card), card.id, 0, hand.type));
    }
    // Sent on failure too, so the client can set its counters right after a refused play.
    answer.Int(4, account.playsLeft);
    answer.Int(5, account.score);
    Send("quorvo.rsp_playerdealpokers", answer);
    if (outcome.result != CardResult::Success) return;
    // Saved before the notifications are built, so the stored account already has the play they
    // describe.
    Save();
    // One of three things follows a valid play: the round is won, with its money and perhaps a
    // passed town; it is lost, with the final score; or it goes on and the drawn cards are dealt.
    if (outcome.roundWon) {
        ProtoWriter success, result;
        for (const MoneyGrant& grant : outcome.money) {
            ProtoWriter money;
            money.Int(1, grant.amount);
            money.Int(2, static_cast<int32_t>(grant.reason));
            success.Message(2, money);
        }
        result.Bool(1, true);
        result.Message(2, success);
        Send("quorvo.ntf_quorvoresult", result);
        if (outcome.townPassed) {
            if (account.strength > strengthBefore)
                SendStrengthAction(kAddStrength, account.strength - strengthBefore, kOpAddWin);
            SendTownPassed(account.town, outcome.townStars);
        }
    } else if (outcome.roundLost) {
        ProtoWriter failed, result;
        failed.Int(1, account.score);
        result.Message(3, failed);
        Send("quorvo.ntf_quorvoresult", result);
    } else {
        SendDeal(false, outcome.drawn);
    }
}

void CardModeHandler::AbandonPokers(const std::optional<std::vector<int32_t>>& pokers) {
    std::vector<int32_t> drawn;
    ProtoWriter answer;
    CardAccount& account = Account();
    // drawn is filled by the rule and sent only on success; a refused discard gets the result and
    // the unchanged count and is not saved.
    const CardResult result = pokers ? account.Abandon(*pokers, drawn) : CardResult::ParamErr;
    answer.Int(1, static_cast<int32_t>(result));
    if (result == CardResult::Success) answer.PackedInts(2, *pokers);
    answer.Int(3, account.discardsLeft);
    Send("quorvo.rsp_playerabandonpokers", answer);
    if (result != CardResult::Success) return;
    Save();
    SendDeal(false, drawn);
}

void CardModeHandler::Withdraw() {
    CardAccount& account = Account();
    // The rule runs on a copy, because the items are booked in another store that may refuse. Only
    // when they are applied does the copy replace the account, so a failure leaves the run and its
    // money as they were.
    CardAccount after = account;
    int32_t cashed = 0;
    if (const CardResult result = after.Withdraw(cashed); result != CardResult::Success)
        return SendResult("quorvo.rsp_login", static_cast<int32_t>(result));
    std::vector<StoredItem> changed;
    // With nothing to cash the item store is not touched and changed stays empty; the player still
    // gets an answer with 0 but no item action.
    if (cashed > 0 && context_.accounts->ApplyItems(uid_, {{kCandy, cashed, 0}}, changed) !=
                          ItemChange::Applied) {
        engine::Log::Error("card mode: cannot cash " + std::to_string(cashed) + " for account " +
                           std::to_string(uid_));
        return SendResult("quorvo.rsp_login", kSystemUnknown);
    }
    account = after;
    Save();
    ProtoWriter answer;
    answer.Int(1, cashed);
    Send("quorvo.rsp_withdrawalcash", answer);
    if (changed.empty()) return;
    ProtoWriter item, items, action, actions;
    item.Int(1, kCandy);
    item.Int(2, cashed);
    // A single item was applied, so the first entry is that item, with the count the store
    // reported for it.
    item.Int(3, changed.front().num);
    items.Int(1, static_cast<int32_t>(NowMs() / 1000));
    items.Int(2, kOpAddPass);
    items.Message(3, item);
    action.Int(1, kAddItems);
    action.Message(3, items);
    // Numbered on the live account, after the copy has replaced it; the second Save below keeps
    // the new number, which the next login reports.
    action.Int(4, ++account.lastActionId);
    actions.Message(1, action);
    Save();
    Send("quorvo.syncSpaceActions", actions);
}

void CardModeHandler::Send(const char* message, const ProtoWriter& body) {
    out_.push_back({context_.ids->Id(message), body.Bytes()});
}

// The login answer also carries the server time in field 2, as a successful login does; other
// messages get only the result.
void CardModeHandler::SendResult(const char* message, int32_t result) {
    ProtoWriter answer;
    answer.Int(1, result);
    if (std::string_view(message) == "quorvo.rsp_login") answer.Int(2, NowMs() / 1000);
    Send(message, answer);
}

void CardModeHandler::SendUserData() {
    const CardAccount& account = Account();
    ProtoWriter data;
    data.Int(1, NowMs() / 1000);
    for (const StoredItem& stored : context_.accounts->Items(uid_)) {
        ProtoWriter item;
        item.Int(1, stored.id);
        item.Int(2, stored.num);
        item.Int(3, static_cast<int32_t>(stored.date));
        data.Message(2, item);
    }
    // Login applies the accrued strength before this is sent, so strength and its time stamp
    // belong together. The last action id tells the client which synchronised actions this state
    // already includes.
    data.Int(3, account.strength);
    data.Int(4, account.lastAddStrengthTime);
    data.Int(5, account.lastActionId);
    data.Int(6, account.StarTotal());
    data.String(8, openId_);
    data.String(9, "Player " + std::to_string(uid_));
    Send("quorvo.rsp_user_data", data);
}

// The town being played: its number, its best stars and one entry per round so far, the last
// (the current round) with the hand, the plays and discards left and the money.
void CardModeHandler::SendTownInfo() {
    const CardAccount& account = Account();
    ProtoWriter town;
    town.Int(1, account.town);
    const auto stars = account.passStars.find(account.town);
    town.Int(2, stars == account.passStars.end() ? 0 : stars->second);
    // In round 3 the entries for rounds 1 and 2 hold only their target score, and the third also
    // has the hand, counts and money. The loop starts at 1, so a round of 0 gives no entries.
    for (int round = 1; round <= account.round; ++round) {
        ProtoWriter info;
        info.Int(1, CardRules::TargetScore(account.town, round));
        if (round == account.round) {
            ProtoWriter out, money;
            out.Int(4, account.score);
            for (int32_t id : account.hand) out.Message(5, PokerInfo(id));
            out.Int(6, account.playsLeft);
            out.Int(7, account.discardsLeft);
            out.Int(8, static_cast<int32_t>(account.deck.size()));
            info.Message(4, out);
            money.Int(1, account.roundStartMoney);
            money.Int(2, account.money);
            money.Int(3, account.playsLeft);
            // What was earned since the round began: with 4 at its start and 9 now, this is 5.
            money.Int(4, account.money - account.roundStartMoney);
            info.Message(5, money);
        }
        town.Message(3, info);
    }
    Send("quorvo.qvTownLevelInfo", town);
}

void CardModeHandler::SendPassTowns() {
    ProtoWriter towns;
    for (const auto& [town, stars] : Account().passStars) {
        ProtoWriter entry;
        entry.Int(1, town);
        entry.Int(2, stars);
        towns.Message(1, entry);
    }
    Send("quorvo.passTownInfos", towns);
}

void CardModeHandler::SendRanking() {
    ProtoWriter ranking;
    ranking.Int(1, NowMs() / 1000);
    int rank = 0;
    for (const RankEntry& entry : context_.runs->Ranking(kRankingSize)) {
        ProtoWriter role;
        role.String(2, entry.openId);
        role.Int(3, entry.stars);
        // Ranks count from 1 in the order the store returns, so players with equal stars still get
        // different ranks.
        role.Int(4, ++rank);
        role.String(5, entry.openId);
        ranking.Message(2, role);
    }
    Send("quorvo.ranktypeinfo", ranking);
}

// With begin set, the cards are the player's whole hand; without it, they are only those just
// drawn to replace what was played or discarded.
void CardModeHandler::SendDeal(bool begin, const std::vector<int32_t>& pokers) {
    ProtoWriter deal;
    deal.Bool(1, begin);
    for (int32_t id : pokers) deal.Message(2, PokerInfo(id));
    Send("quorvo.ntf_dealpokers", deal);
}

// The caller must have changed the strength already: this reports the signed change beside the new
// total. It also uses up an action id, which is why it saves.
void CardModeHandler::SendStrengthAction(int32_t actionType, int32_t change, int32_t reason) {
    CardAccount& account = Account();
    ProtoWriter strength, action, actions;
    strength.Int(1, static_cast<int32_t>(NowMs() / 1000));
    strength.Int(2, change);
    strength.Int(3, account.strength);
    strength.Int(4, reason);
    action.Int(1, actionType);
    action.Message(2, strength);
    action.Int(4, ++account.lastActionId);
    actions.Message(1, action);
    Save();
    Send("quorvo.syncSpaceActions", actions);
}

// Strength accrued during the session comes with the next request, as a synchronised action
// before its answer.
void CardModeHandler::RegenerateStrength() {
    CardAccount& account = Account();
    // The rule counts in seconds. It updates the account itself, and the action sent here saves
    // it; when nothing was added, nothing is sent or saved.
    const int32_t added = account.RegenerateStrength(NowMs() / 1000);
    if (added > 0) SendStrengthAction(kAddStrength, added, kOpAddTime);
}

void CardModeHandler::SendTownPassed(int32_t town, int32_t stars) {
    CardAccount& account = Account();
    ProtoWriter level, action, actions;
    level.Int(1, town);
    level.Int(2, stars);
    action.Int(1, kGameLegal);
    // Each kind of action puts its body in its own field: strength in 2, items in 3 and a passed
    // town in 5. Type and field have to be changed together.
    action.Int(4, ++account.lastActionId);
    action.Message(5, level);
    actions.Message(1, action);
    Save();
    Send("quorvo.syncSpaceActions", actions);
    // A passed town can change the player's best stars and with them the ranking, so both lists
    // are sent again in full.
    SendPassTowns();
    SendRanking();
}

void CardModeHandler::Save() {
    context_.runs->Save(uid_, openId_);
}

int64_t CardModeHandler::NowMs() const {
    // A clock in the context replaces the system clock, which lets a caller control the accrual of
    // strength and the time stamps.
    if (context_.clockMs) return context_.clockMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A fixed seed gives each account's n-th run the same deck order every time.
uint64_t CardModeHandler::RunSeed() {
    // Two 32-bit draws make 64 bits: the multiplication copies the first into both halves, and the
    // XOR mixes the second into the lower one.
    if (!context_.seed) return std::random_device{}() * 0x100000001ull ^ std::random_device{}();
    const uint64_t run = static_cast<uint64_t>(Account().runsStarted);
    // The account goes into the upper half and the run count is spread over all bits, so the seed
    // differs by both. With seed 7, account 5 and run count 0 it is 0x500000007.
    return *context_.seed ^ (static_cast<uint64_t>(uid_) << 32) ^ (run * 0x9E3779B97F4A7C15ull);
}

// Looked up by uid_ on each call, so it is meaningful only after a login. The reference leads to
// the shared account, and changes made through it reach the database only with Save.
CardAccount& CardModeHandler::Account() {
    return context_.runs->Account(uid_);
}

}  // namespace dh::devserver
