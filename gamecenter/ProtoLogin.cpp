/*
 * Sends the account calls and turns their answers into one LoginData record. A Call_ method builds
 * a request with NewRequest, writes its body through a pooled ProtoParam and passes both to Send.
 * The answer reaches the matching Back_ method through OnResponse, which tests `ret`, updates the
 * record and then reports to Proto::HandleResponse. The two logins and the session check share the
 * isCallLogin guard, lifted by their answer or by a timer. The record is made on first use and
 * again after a reset, so a reference from LoginData() must not be kept across DeleteLoginData or
 * ClearLoginData.
 */
#include "gamecenter/ProtoLogin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "core/TimeMgr.h"
#include "core/UtilCrypt.h"
#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/Proto.h"
#include "gamecenter/ProtoParam.h"
#include "gamecenter/SessionVault.h"
#include "gamecenter/UserInfo.h"
#include "sdk/SDKManager.h"

namespace dh {
namespace {

int64_t UnixNow() {
    return static_cast<int64_t>(std::floor(engine::Engine::Current().WallClock()));
}

// Lets the calls read optional arguments by position: a missing one reads as empty text. The empty
// string is static because a reference to it is returned; otherwise the reference points into
// `args`, which must outlive it.
const std::string& ArgAt(const ProtoLogin::Args& args, size_t i) {
    static const std::string empty;
    return i < args.size() ? args[i] : empty;
}

// A whole JSON number member, truncated; false when missing, not a number or out of range.
template <class T>
bool ReadWhole(const Json& object, std::string_view key, T& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return false;
    // Truncation comes before the range test, so for int32_t 2147483647.5 becomes 2147483647 and
    // is accepted, while 2147483648 is refused. `out` is written only on success.
    double v = std::trunc(it->get<double>());
    if (!std::isfinite(v) || v < double(std::numeric_limits<T>::min()) ||
        v > double(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}

// Elements with a missing or non-number member are skipped.
std::shared_ptr<DiscountActivityData> ReadDiscountActivity(const Json& a) {
    auto data = std::make_shared<DiscountActivityData>();
    // The id and both times are required: without them the result is null, and
    // ParseBaseDataFromServer then keeps the activity it already had. The price list is optional
    // and may stay empty.
    if (!ReadWhole(a, "activityId", data->activityId) ||
        !ReadWhole(a, "startTime", data->startTime) || !ReadWhole(a, "endTime", data->endTime))
        return nullptr;
    auto prices = a.find("purchasePrices");
    if (prices != a.end() && prices->is_array()) {
        for (const Json& e : *prices) {
            ActivityPurchasePriceData p;
            if (e.is_object() && ReadWhole(e, "purchaseId", p.purchaseId) &&
                ReadWhole(e, "singlePrice", p.singlePrice) &&
                ReadWhole(e, "collectionPrice", p.collectionPrice))
                data->purchasePrices.push_back(p);
        }
    }
    return data;
}

std::shared_ptr<ShopTimeLimitData> ReadTimeLimit(const Json* list) {
    auto data = std::make_shared<ShopTimeLimitData>();
    // A missing list leaves limitItems unset, while an empty list gives a set but empty one, so a
    // reader can tell the two apart.
    if (!list) return data;
    data->limitItems.emplace();
    for (const Json& e : *list) {
        TimeLimitShopItemData item;
        if (e.is_object() && ReadWhole(e, "id", item.purchaseId) &&
            ReadWhole(e, "startTime", item.startTime) && ReadWhole(e, "endTime", item.endTime))
            data->limitItems->push_back(item);
    }
    return data;
}

std::string Joined(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// The session of a record stored before the device key: encrypted with the game-center key of
// a test or a release build.
std::optional<std::string> OpenOldSession(const std::string& text) {
    std::string error;
    const auto bytes = UtilCrypt::Base64Decode(text, &error);
    if (!bytes) return std::nullopt;
    // The key of the running build's mode is tried first, then the other one, so a record written
    // by either kind of build can be opened. The text in `error` is not passed on; the caller logs
    // one warning for any failure.
    for (const bool isTest : {UtilCrypt::TestMode(), !UtilCrypt::TestMode()})
        if (auto plain = UtilCrypt::AesCbcDecrypt(*bytes, UtilCrypt::GameCenterKey(isTest), &error))
            return plain;
    return std::nullopt;
}

// A stored record whose session is not sealed with the device key is read once and stored
// again, sealed; an old session that no key opens is dropped.
void UpgradeStoredSession() {
    const std::string stored =
        engine::Preferences::GetString(ProtoLogin::Prefs_PlayerLocalData, "");
    // With exceptions turned off, text that is not JSON, including the empty default, gives a
    // discarded value, which the object test below turns away.
    Json record = Json::parse(stored, nullptr, false);
    if (!record.is_object()) return;
    auto session = record.find("Session");
    if (session == record.end() || !session->is_string()) return;
    const std::string text = session->get<std::string>();
    // This test makes the upgrade repeatable: after one run the session is either sealed or empty,
    // so later runs return here without writing.
    if (text.empty() || SessionVault::IsSealed(text)) return;
    const std::optional<std::string> plain = OpenOldSession(text);
    if (!plain) LogUtility::LogWarning("The stored session cannot be read and is dropped");
    *session = plain ? SessionVault::Seal(*plain) : std::string();
    // The whole record is written back with only its session changed. The replace handler puts
    // U+FFFD in place of invalid UTF-8, where the default handler would throw.
    engine::Preferences::SetString(ProtoLogin::Prefs_PlayerLocalData,
                                   record.dump(-1, ' ', false, Json::error_handler_t::replace));
    engine::Preferences::Save();
}

}  // namespace

// Fills two parallel lists: openIds[i] belongs to channels[i], so both must grow together. For
// "a;b,1" the first pass takes "a" and moves start to 2; the second finds no further ';', takes
// "b,1" up to 5 and moves start to 6, which ends the loop. Empty parts, as in "a;;b" or after a
// trailing ';', are skipped.
void ParseBindFrom(const std::string& text, std::vector<std::string>& channels,
                   std::vector<std::string>& openIds) {
    channels.clear();
    openIds.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        size_t comma = part.find(',');
        std::string_view channel = part.substr(0, comma);
        // A part without a comma is a channel with no open id; an empty string is still stored for
        // it to keep the lists aligned.
        std::string_view openId = comma == std::string_view::npos ? "" : part.substr(comma + 1);
        if (openId.find(',') != std::string_view::npos) continue;  // more than two elements
        // A channel named twice keeps its first open id.
        if (std::find(channels.begin(), channels.end(), channel) != channels.end()) continue;
        channels.emplace_back(channel);
        openIds.emplace_back(openId);
    }
}

dh::LoginData& ProtoLogin::LoginData() {
    if (!mLoginData) {
        // Runs before Init, so that whatever Init reads from the preferences has its session
        // already sealed or emptied. It runs again each time the record is recreated after a
        // reset.
        UpgradeStoredSession();
        mLoginData = std::make_unique<dh::LoginData>();
        LoginDataExtension::Init(*mLoginData);
    }
    return *mLoginData;
}

// Looks in three places in order: the stored open id, the record's open id if its session is
// valid, and last the device id. A stored id therefore wins even over a valid session with another
// open id.
std::string ProtoLogin::PlayerOpenId() {
    std::string stored = engine::Preferences::GetString(Prefs_PlayerOpenId, "");
    if (!stored.empty()) return stored;
    return LoginData().IsValidSession ? LoginData().OpenId : Proto::GetDeviceId();
}

void ProtoLogin::SetPlayerOpenId(const std::string& openId) {
    engine::Preferences::SetString(Prefs_PlayerOpenId, openId);
}

std::string ProtoLogin::GetPlatform() {
    auto platform = engine::Device::Platform();
    if (platform == engine::RuntimePlatform::IPhonePlayer) return "iPhone";
    return engine::RuntimePlatformName(platform);
}

std::string ProtoLogin::GetLanguageCode() {
    const std::string lang = UserInfo::Instance().Langue();
    if (lang == UserInfo::Language_CN) return "1";
    if (lang == UserInfo::Language_TW) return "3";
    if (lang == UserInfo::Language_JP) return "4";
    if (lang == UserInfo::Language_KO) return "5";
    // Any language not matched above is sent as "2".
    return "2";
}

// ------------------------------------------------------------------ sending

ProtoRequestPtr ProtoLogin::NewRequest(int32_t func, Callback success, Callback failed,
                                       const Args& args) {
    auto request = std::make_shared<ProtoRequest>();
    request->Method = "POST";
    request->Route = "user";
    // The sign always starts with this module's id here; a call for another module has to replace
    // it afterwards.
    request->Sign = GetProtoSign(Id, func);
    request->StartTime =
        static_cast<float>(engine::Engine::Current().GetTime().realtimeSinceStartup);
    request->OnSuccess = std::move(success);
    request->OnFailed = std::move(failed);
    // The arguments stay with the request so that an answer handler can use what was sent;
    // Back_CheckOrdId takes the order id from here.
    request->Args = args;
    return request;
}

void ProtoLogin::Send(ProtoRequestPtr request, const std::string& body) {
    request->BodyBytes = body;
    Proto::SocialProto()->Call(std::move(request));
}

// One routine that waits and lifts the guard: stopping it stops the wait too (a wait started
// as a routine of its own would outlive a guard cleared early).
engine::Routine ProtoLogin::LiftLoginGuardAfter(float seconds) {
    co_await CoroutineManager::CachedWait(seconds);
    isCallLogin = false;
}

// Takes the guard for one login-type call. The timer matters when no answer arrives: without it,
// every later login would be dropped. A timer left from an earlier call is stopped first, since it
// would lift the new guard too soon.
bool ProtoLogin::callLoginState() {
    if (isCallLogin) return false;
    isCallLogin = true;
    CoroutineManager::StopCoroutine(loginGuardRoutine);
    loginGuardRoutine = CoroutineManager::StartCoroutine(LiftLoginGuardAfter(LoginGuardSeconds));
    return true;
}

// Stops the timer as well as clearing the flag; a timer left running could lift the guard of the
// next login call before its own time.
void ProtoLogin::ClearLoginGuard() {
    isCallLogin = false;
    CoroutineManager::StopCoroutine(loginGuardRoutine);
    loginGuardRoutine = {};
}

void ProtoLogin::Call_LoginSDK(Callback success, Callback failed, const Args& args) {
    // The entity goes out as given (the SDK signed its exact text), so it must be one JSON value.
    const std::string& entity = ArgAt(args, 0);
    // Tested before the guard is taken, so a bad entity calls `failed` and does not block the next
    // login. The log line carries "***" in place of the entity's text.
    if (!Json::accept(entity)) {
        LogUtility::LogErrorFormat("SDK LoginJson Parse Failed: {0} Json:{1}",
                                   "the entity is not one JSON value", "***");
        if (failed) failed();
        return;
    }
    if (!callLoginState()) return;
    auto request = NewRequest(LoginSDK, std::move(success), std::move(failed), args);
    // The handler captures `this`, so this object must still exist when the answer arrives; the
    // same holds for the other calls.
    request->OnResponse = [this](ProtoRequest& r, ProtoResponseParse& p) { Back_LoginSDK(r, p); };
    auto pp = ProtoParam::Create("loginSDK");
    pp->AddParam("key", Proto::Instance().GetCryptKey());
    pp->AddParam("entity", entity, false);
    pp->AddParam("channel", ArgAt(args, 1));
    pp->AddParam("device", ArgAt(args, 2));
    pp->AddParam("sign", ArgAt(args, 3));
    pp->AddParam("from", SDKManager::LoginMode());
    pp->AddParam("platform", GetPlatform());
    pp->AddParam("language", GetLanguageCode());
    Send(std::move(request), pp->ToString());
    // The builder can go back to the pool at once, because ToString returned a separate copy of
    // the body.
    ProtoParam::Recycle(std::move(pp));
}

void ProtoLogin::Call_LoginGameCenter(Callback success, Callback failed, const Args& args) {
    if (!callLoginState()) return;
    auto request = NewRequest(LoginGameCenter, std::move(success), std::move(failed), args);
    request->OnResponse = [this](ProtoRequest& r, ProtoResponseParse& p) {
        Back_LoginGameCenter(r, p);
    };
    const dh::LoginData& data = LoginData();
    auto pp = ProtoParam::Create("loginGameCenter");
    pp->AddParam("openId", data.OpenId);
    pp->AddParam("device", data.Device);
    pp->AddParam("channel", ArgAt(args, 0));
    pp->AddParam("key", Proto::UrlSafeAES(data.OpenId + data.Device));
    pp->AddParam("from", SDKManager::LoginMode());
    pp->AddParam("language", GetLanguageCode());
    Send(std::move(request), pp->ToString());
    ProtoParam::Recycle(std::move(pp));
}

void ProtoLogin::Call_CheckSession(Callback success, Callback failed, const Args& args) {
    if (!callLoginState()) return;
    auto request = NewRequest(CheckSession, std::move(success), std::move(failed), args);
    request->OnResponse = [this](ProtoRequest& r, ProtoResponseParse& p) {
        Back_CheckSession(r, p);
    };
    auto pp = ProtoParam::Create("checkSession");
    pp->AddParam("key", Proto::Instance().GetCryptKey());
    pp->AddParam("language", GetLanguageCode());
    Send(std::move(request), pp->ToString());
    ProtoParam::Recycle(std::move(pp));
}

void ProtoLogin::Call_CheckOrdId(Callback success, Callback failed, const Args& args) {
    auto request = NewRequest(CheckOrdId, std::move(success), std::move(failed), args);
    request->OnResponse = [this](ProtoRequest& r, ProtoResponseParse& p) { Back_CheckOrdId(r, p); };
    auto pp = ProtoParam::Create("checkOrdId");
    pp->AddParam("key", Proto::Instance().GetCryptKey());
    pp->AddParam("ordId", ArgAt(args, 0));
    Send(std::move(request), pp->ToString());
    ProtoParam::Recycle(std::move(pp));
}

void ProtoLogin::Call_UserMessage(Callback success, Callback failed, int32_t id, int32_t func,
                                  const std::string& cmd, const MessageArgs* args,
                                  ProtoRequest::DataHandler ondata) {
    // Only the values are kept in the request, in the order given; the keys go into the body
    // alone. Null `args` means a message with no members beyond `key`.
    Args values;
    if (args)
        for (const auto& [k, v] : *args) values.push_back(v);
    auto request = NewRequest(func, std::move(success), std::move(failed), values);
    // NewRequest has signed with the account module's id, so the sign must be replaced. For the
    // shop's id 20 and function 1 it would otherwise stay "1_1", the sign of LoginSDK, instead of
    // "20_1".
    request->Sign = GetProtoSign(id, func);
    request->OnData = std::move(ondata);
    request->OnResponse = [this](ProtoRequest& r, ProtoResponseParse& p) {
        Back_UserMessage(r, p);
    };
    auto pp = ProtoParam::Create(cmd);
    pp->AddParam("key", Proto::Instance().GetCryptKey());
    if (args)
        for (const auto& [k, v] : *args) pp->AddParam(k, v);
    Send(std::move(request), pp->ToString());
    ProtoParam::Recycle(std::move(pp));
}

// ------------------------------------------------------------------ answers

void ProtoLogin::BackLogin(ProtoRequest& request, ProtoResponseParse& parse, bool sdk) {
    const bool ok = parse.GetInt("ret") == kProtoSuccess;
    if (ok) {
        ParseLoginDataFromServer(parse);
        LoginData().IsValidSession = true;
        if (sdk) LogUtility::LogWarning("LoginSDKAndServer Success: ", LoginData().UId);
    } else {
        LoginData().IsValidSession = false;
    }
    LoginComplete();
    Proto::HandleResponse(&request, ok);
    ClearLoginGuard();
}

void ProtoLogin::Back_LoginSDK(ProtoRequest& request, ProtoResponseParse& parse) {
    BackLogin(request, parse, true);
}

void ProtoLogin::Back_LoginGameCenter(ProtoRequest& request, ProtoResponseParse& parse) {
    BackLogin(request, parse, false);
}

void ProtoLogin::Back_CheckSession(ProtoRequest& request, ProtoResponseParse& parse) {
    // Read before either branch runs, because both change the flag.
    const bool wasValid = LoginData().IsValidSession;
    const bool ok = parse.GetInt("ret") == kProtoSuccess;
    if (ok) {
        ParseBaseDataFromServer(parse);
        LoginData().IsValidSession = true;
        SaveLoginData();
    } else {
        DeleteLoginData();
    }
    if (!wasValid) LoginComplete();
    Proto::HandleResponse(&request, ok);
    ClearLoginGuard();
}

void ProtoLogin::Back_CheckOrdId(ProtoRequest& request, ProtoResponseParse& parse) {
    const bool ok = parse.GetInt("ret") == kProtoSuccess;
    if (ok) {
        // The id comes from the request's own arguments, not from the answer. It is announced
        // before the save and before HandleResponse.
        SignalFactory::Create<OrderConfirmedSignal>().Dispatch(ArgAt(request.Args, 0));
        SaveLoginData();
    }
    Proto::HandleResponse(&request, ok);
}

void ProtoLogin::Back_UserMessage(ProtoRequest& request, ProtoResponseParse& parse) {
    const bool ok = parse.GetInt("ret") == kProtoSuccess;
    if (ok) {
        std::string session = parse.GetString("session");
        // An answer without a session keeps the current one. A new session always replaces the one
        // in memory, but is stored only while the record counts as logged in.
        if (!session.empty()) {
            LoginData().Session = session;
            if (LoginData().IsValidSession) SaveLoginData();
        }
        // Runs after the session is renewed and before HandleResponse, so the data handler already
        // sees the new session. It is not called for a failed answer.
        if (request.OnData) request.OnData(parse);
    }
    Proto::HandleResponse(&request, ok);
}

// ------------------------------------------------------------------ record

void ProtoLogin::ParseLoginDataFromServer(const ProtoResponseParse& parse) {
    ParseBaseDataFromServer(parse);
    dh::LoginData& d = LoginData();
    d.UId = parse.GetInt64("uid", 0);
    d.OpenId = parse.GetString("openId");
    d.OpenIdForSDK = parse.GetString("openIdForSdk");
    d.del = parse.GetString("del");
    d.LeftTime = parse.GetInt("adTime");
    // Turns the remaining wait into a point in time: an adTime of 30 received at 1000 gives 1030.
    d.NextWatchTime = static_cast<int32_t>(d.LeftTime + UnixNow());
    d.quickLoginMsg = parse.GetBool("quickloginmsg", false);
}

void ProtoLogin::ParseBaseDataFromServer(const ProtoResponseParse& parse) {
    dh::LoginData& d = LoginData();
    TimeMgr::Instance().InitTime(parse.GetInt64("svrTime"));
    d.Session = parse.GetString("session");
    d.IsRealName = parse.GetInt("isTrueName");
    d.HonorAchieve = parse.GetInts("achieve");
    d.Gold = parse.GetInt("gold");
    d.BatGold = parse.GetInt("batGold");
    d.FinishAchieves = parse.GetInts("finishAchieves");
    d.Discount = parse.GetInt("discount");
    d.GameHelpM = parse.GetInt("m");
    ParseBindFrom(parse.GetString("bindFrom"), d.BindFrom, d.BindFromOpenIds);
    d.PhoneNum.clear();
    d.IDCard = parse.GetString("cardId");
    d.IDName = parse.GetString("name");
    // The list is kept as one text: the elements "1" and "2" become "1,2".
    d.ADCount = Joined(parse.GetStrings("adCount"), ',');
    d.rcdVer = parse.GetInt("rcdVer");
    d.rcdLen = parse.GetInt64("rcdLen");
    d.newFish = parse.GetBool("newFish");
    d.totalPay = parse.GetInt("totalPay");
    // Created once and then updated in place, so holders of the shared pointer see the new values
    // and members not set here survive.
    if (!d.accountCenterData) {
        d.accountCenterData = std::make_shared<AccountCenterData>();
        AccountCenterDataExtentions::Init(*d.accountCenterData);
    }
    d.accountCenterData->nickName = parse.GetString("nick");
    d.accountCenterData->FreeRenameCount = parse.GetInt("freechangenick");
    // A missing or incomplete activity leaves the previous one in force, whereas the time-limit
    // data below is replaced on every answer.
    if (const Json* a = parse.GetObject("discountActivity"); a && a->is_object())
        if (auto activity = ReadDiscountActivity(*a)) d.discountActivityData = std::move(activity);
    d.shopTimeLimitData = ReadTimeLimit(parse.GetArray("timeLimitShopItem"));
}

void ProtoLogin::SaveLoginData() {
    dh::LoginData& d = LoginData();
    // Set before ToJson is called, so that the stored record carries the new expiry time. Each
    // save moves it forward.
    d.ExpireTime = static_cast<int32_t>(UnixNow() + 604800);
    // The session never reaches the store in clear, nor under a key shipped with the game.
    const std::string session = d.Session.empty() ? std::string() : SessionVault::Seal(d.Session);
    engine::Preferences::SetString(
        Prefs_PlayerLocalData,
        d.ToJson(session).dump(-1, ' ', false, Json::error_handler_t::replace));
    engine::Preferences::SetString(Prefs_LastLoginUid, std::to_string(d.UId));
    engine::Preferences::SetString(Prefs_PlayerOpenId, d.OpenId);
    engine::Preferences::Save();
}

void ProtoLogin::DeleteLoginData() {
    GameItemMgr::Instance().InitData(nullptr);
    // Destroys the record, so references taken earlier from LoginData() are dead from here on. The
    // next line creates a new one and marks it invalid whatever Init has set, before listeners
    // hear of the change.
    mLoginData.reset();
    LoginData().IsValidSession = false;
    SDKManager::SetLoginMode("");
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().Dispatch();
}

void ProtoLogin::LoginComplete() {
    if (!LoginData().IsValidSession)
        SignalFactory::Create<SDKManager::LoginStateChangeSignal>().Dispatch();
}

}  // namespace dh
