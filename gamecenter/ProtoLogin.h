#pragma once
// The account calls of the game-center service (login, session check, order check, user
// messages), the parsing of their answers into the account record, and the record's storage.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Signal.h"
#include "engine/core/Routine.h"
#include "gamecenter/LoginData.h"
#include "gamecenter/ProtoIds.h"
#include "gamecenter/ProtoRequest.h"

namespace dh {

class ProtoLogin : public ProtoLoginIds {
  public:
    using Callback = std::function<void()>;
    using Args = std::vector<std::string>;
    // A user message's members, in order.
    using MessageArgs = std::vector<std::pair<std::string, std::string>>;

    static inline const std::string Prefs_PlayerLocalData = "Prefs_PlayerLocalData";
    static inline const std::string Prefs_LastLoginUid = "LastLoginUid";
    static inline const std::string Prefs_PlayerOpenId = "Login.PlayerOpenId";
    static constexpr float LoginGuardSeconds = 10;

    // The service confirmed a paid order (its id): its goods were granted. The order record
    // listens to drop the order.
    class OrderConfirmedSignal : public Signal<std::string> {};

    // Login-type calls (guarded: dropped without callbacks while one is outstanding).
    void Call_LoginSDK(Callback success, Callback failed, const Args& args);
    void Call_LoginGameCenter(Callback success, Callback failed, const Args& args);
    void Call_CheckSession(Callback success, Callback failed, const Args& args = {});
    void Call_CheckOrdId(Callback success, Callback failed, const Args& args);
    void Call_UserMessage(Callback success, Callback failed, int32_t id, int32_t func,
                          const std::string& cmd, const MessageArgs* args,
                          ProtoRequest::DataHandler ondata);

    // The current record, created (and initialised) on first access; a stored record whose
    // session is not sealed with the device key is then stored again, sealed.
    dh::LoginData& LoginData();
    std::string PlayerOpenId();
    void SetPlayerOpenId(const std::string& openId);

    void ParseLoginDataFromServer(const ProtoResponseParse& parse);
    void ParseBaseDataFromServer(const ProtoResponseParse& parse);
    // Stores the record (session sealed with the device key), the uid and the open id, and
    // saves the store.
    void SaveLoginData();
    // Empties the item store, discards the record, empties the login mode, raises the
    // login-state change.
    void DeleteLoginData();
    void ClearLoginData() { mLoginData.reset(); }
    // Raises the login-state change unless the session is valid.
    void LoginComplete();

    static std::string GetPlatform();
    static std::string GetLanguageCode();

    bool isCallLogin = false;

  private:
    ProtoRequestPtr NewRequest(int32_t func, Callback success, Callback failed, const Args& args);
    void Send(ProtoRequestPtr request, const std::string& body);
    // False when a guarded call is outstanding; else sets the guard and its 10 s release.
    bool callLoginState();
    void ClearLoginGuard();
    engine::Routine LiftLoginGuardAfter(float seconds);

    void Back_LoginSDK(ProtoRequest& request, ProtoResponseParse& parse);
    void Back_LoginGameCenter(ProtoRequest& request, ProtoResponseParse& parse);
    void Back_CheckSession(ProtoRequest& request, ProtoResponseParse& parse);
    void Back_CheckOrdId(ProtoRequest& request, ProtoResponseParse& parse);
    void Back_UserMessage(ProtoRequest& request, ProtoResponseParse& parse);
    void BackLogin(ProtoRequest& request, ProtoResponseParse& parse, bool sdk);

    std::unique_ptr<dh::LoginData> mLoginData;
    engine::RoutineHandle loginGuardRoutine;
};

// Splits "a;b,1" into channels [a, b] and open ids ["", 1] (see ParseBaseDataFromServer).
void ParseBindFrom(const std::string& text, std::vector<std::string>& channels,
                   std::vector<std::string>& openIds);

}  // namespace dh
