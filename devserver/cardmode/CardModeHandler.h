#pragma once
// The card-mode messages of one connection: each request frame in, the answer and notice
// frames out. Requests before a good `req_login` are answered `NEED_LOGIN`; a payload that is
// not the request's message is answered `PARAM_ERR`. Answers without a result field
// (`rsp_withdrawalcash`) carry their errors in a `rsp_login`. Every score and grant is the
// server's own. No I/O but the stores.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/cardmode/CardFrame.h"
#include "devserver/cardmode/CardRun.h"
#include "devserver/cardmode/ProtoWire.h"

namespace dh::devserver {

class CardModeStore;
class GameCenterStore;
class MessageIds;

struct CardModeContext {
    const MessageIds* ids = nullptr;
    CardModeStore* runs = nullptr;
    GameCenterStore* accounts = nullptr;  // sessions (the login token) and items
    // Seeds of new runs; random unless set (tests fix it).
    std::optional<uint64_t> seed;
    // Unix milliseconds; the system clock unless set.
    std::function<int64_t()> clockMs;
};

class CardModeHandler {
  public:
    explicit CardModeHandler(const CardModeContext& context) : context_(context) {}

    std::vector<CardFrame> Handle(const CardFrame& request);
    // After `req_disconnect`: the connection should close once the answers are sent.
    bool WantsClose() const { return wantsClose_; }

  private:
    using Fields = std::vector<ProtoField>;
    // A logged-in player's requests of the run.
    void HandleRun(const std::string& name, bool wellFormed, const Fields& fields);
    void Login(const Fields& fields);
    void StartGame(const Fields& fields);
    void PlayPokers(const std::optional<std::vector<int32_t>>& pokers);
    void AbandonPokers(const std::optional<std::vector<int32_t>>& pokers);
    void Withdraw();

    void Send(const char* message, const ProtoWriter& body);
    void SendResult(const char* message, int32_t result);
    void SendUserData();
    void SendTownInfo();
    void SendPassTowns();
    void SendRanking();
    void SendDeal(bool begin, const std::vector<int32_t>& pokers);
    void SendStrengthAction(int32_t actionType, int32_t change, int32_t reason);
    void SendTownPassed(int32_t town, int32_t stars);
    void RegenerateStrength();
    void Save();
    int64_t NowMs() const;
    uint64_t RunSeed();
    CardAccount& Account();

    const CardModeContext& context_;
    std::vector<CardFrame> out_;
    int64_t uid_ = 0;
    std::string openId_;
    bool wantsClose_ = false;
};

}  // namespace dh::devserver
