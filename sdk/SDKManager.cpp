/*
 * Runs login, payments and order checks over the SDK's events. InitSDK registers the handlers and
 * waits until a login succeeds. A payment goes from Pay to the SDK and returns in OnPayComplete; a
 * success is recorded through links and then confirmed by delayed order checks, one at a time,
 * until the queue gives no order. links holds functions supplied from outside, and each is tested
 * before it is called. Flags and task handles carry the state between events, without locks.
 */
#include "sdk/SDKManager.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "content/VersionManager.h"
#include "core/ApplicationPauseSignal.h"
#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/platform/Preferences.h"
#include "sdk/QuenEventHelper.h"
#include "sdk/TesselSDK.h"
#include "sdk/TesselSDKEngine.h"

namespace dh {

namespace {

using Json = nlohmann::ordered_json;

// The login text with the values of "entity" and "sign" replaced, for the log.
std::string MaskedLoginJson(const std::string& json) {
    Json parsed = Json::parse(json, nullptr, false);
    if (!parsed.is_object()) return json.empty() ? json : "***";
    // The contains test matters because operator[] would add an absent key to the logged text.
    for (const char* key : {"entity", "sign"})
        if (parsed.contains(key)) parsed[key] = "***";
    // Invalid UTF-8 is written as a replacement character; the default handler would throw.
    return parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

SDKManager::SDKManager()
    : initHandler_(this, &SDKManager::OnInitComplete),
      loginHandler_(this, &SDKManager::OnLoginComplete),
      payHandler_(this, &SDKManager::OnPayComplete),
      pauseHandler_(this, &SDKManager::onApplicationPause) {}

SDKManager::~SDKManager() {
    if (listeningPause_)
        SignalFactory::Create<ApplicationPauseSignal>().RemoveListener(pauseHandler_);
}

SDKManager& SDKManager::Instance() {
    return engine::Services::Current().Get<SDKManager>();
}

std::string SDKManager::LoginMode() {
    const SDKManager& self = Instance();
    // A mode set in this run wins; until then the stored one is read.
    if (self.isSetPrefs) return self.mLoginMode;
    return engine::Preferences::GetString(Prefs_LoginMode, "");
}

void SDKManager::SetLoginMode(const std::string& mode) {
    SDKManager& self = Instance();
    self.mLoginMode = mode;
    self.isSetPrefs = true;
    engine::Preferences::SetString(Prefs_LoginMode, mode);
    engine::Preferences::Save();
}

int64_t SDKManager::UnixNow() {
    // The cast drops the fraction, so payment waits are measured in whole seconds.
    return static_cast<int64_t>(engine::Engine::Current().WallClock());
}

engine::Routine SDKManager::InitSDK() {
    Init();
    while (!bDone) co_await engine::Wait::NextFrame();
}

void SDKManager::Init() {
    // Removing before adding leaves one registration per handler when Init runs again. All are in
    // place before InitQuenSDK, so a result raised inside that call is not missed.
    TesselSDKEngine::OnInitComplete().RemoveLast(initHandler_);
    TesselSDKEngine::OnInitComplete().Append(initHandler_);
    TesselSDKEngine::OnLoginComplete().RemoveLast(loginHandler_);
    TesselSDKEngine::OnLoginComplete().Append(loginHandler_);
    TesselSDKEngine::OnPayComplete().RemoveLast(payHandler_);
    TesselSDKEngine::OnPayComplete().Append(payHandler_);

    const VersionManager& versions = VersionManager::Instance();
    TesselSDKEngine::Instance()->InitQuenSDK(versions.GetAppID(), versions.GetAppName(), false);
    TesselSDKEngine::Instance()->EnableDebugQuen();

    auto& pause = SignalFactory::Create<ApplicationPauseSignal>();
    pause.RemoveListener(pauseHandler_);
    pause.AddListener(pauseHandler_);
    listeningPause_ = true;

    // The flag outlives repeated Init calls; a second coroutine would queue the stored orders
    // again.
    if (!storedOrdersStarted_) {
        storedOrdersStarted_ = true;
        CoroutineManager::StartCoroutine(CheckStoredOrders());
    }
}

engine::Routine SDKManager::CheckStoredOrders() {
    // The link is tested on each poll because it may be filled in after this coroutine starts.
    co_await engine::Wait::Until([] { return links.isSessionValid && links.isSessionValid(); });
    if (!links.queueStoredOrders) co_return;
    const int32_t queued = links.queueStoredOrders();
    if (queued == 0) co_return;
    LogUtility::LogWarningFormat("Stored unfinished orders queued for checks: {0}", queued);
    // A check that is already due will take the queue up, so its time is left alone.
    if (!checkOrderTask) ScheduleCheck(2);
}

void SDKManager::Login() {
    TesselSDKEngine::Instance()->Login(true, "");
}

void SDKManager::OnInitComplete(int32_t retCode) {
    LogUtility::LogWarning("OnInitComplete:", retCode);
    if (retCode != 0) {
        LogUtility::LogWarning("Init Failed");
        return;
    }
    LogUtility::LogWarning("Init Complete");
    Login();
}

void SDKManager::OnLoginComplete(int32_t retCode, std::string json) {
    LogUtility::LogError("OnLoginComplete", MaskedLoginJson(json));
    // A failed login leaves bDone unset, so InitSDK goes on waiting for a later success.
    if (retCode != 0) return;
    loginCompleteJson = std::move(json);
    bDone = true;
}

void SDKManager::Pay(const std::shared_ptr<PayData>& payData) {
    if (!payData) return;
    // isWaitForNextPay is the time of the last paid result, or 0 once it is confirmed. Paid at
    // 1000, a new try at 1005 compares 5 with WaitPayTime; after confirmation the difference is
    // the whole clock value, so the try passes.
    if (UnixNow() - isWaitForNextPay < WaitPayTime) return;
    if (links.hasUnfinishedOrder && links.hasUnfinishedOrder()) return;
    onRealPay(payData);
}

void SDKManager::onRealPay(const std::shared_ptr<PayData>& payData) {
    tempPayDataCache.emplace(payData->ProductId, payData);  // the first payment of a product stays
    // Unlike the cache entry, this is the newest payment; OnPayComplete matches the result against
    // it.
    payInProgress_ = payData;
    isPaying = true;
    RegisterPayInfo(*payData);
    // Must come before OnBuyCandy below, which looks up the price in this currency.
    payData->SDKCurrency = CurrencyEnum::CNY;
    const TesselPayInfo request(
        "1", payData->ProductId, payData->ProductName,
        QuenEventHelper::PriceInHundredths(payData->ProductId, CurrencyEnum::CNY), 1,
        Json{{"extra", GetPayExtra(payData.get())}}.dump());
    TesselSDKEngine::Instance()->Pay(request);
    QuenEventHelper::OnBuyCandy(*payData);
}

// The extra text depends on the payment's type: BindId 12 gives "-12", and the ids "a" and "b"
// give "ab" with no separator. Null or another type gives an empty text, since dynamic_cast of
// null is null.
std::string SDKManager::GetPayExtra(const PayData* data) {
    if (auto* shop = dynamic_cast<const PayDataForPurchaseShop*>(data))
        return "-" + std::to_string(shop->BindId);
    if (auto* dlc = dynamic_cast<const PayDataForDLC*>(data)) {
        std::string all;
        for (const std::string& id : dlc->dlcs) all += id;
        return all;
    }
    return {};
}

void SDKManager::RegisterPayInfo(const PayData& payData) {
    LogUtility::LogWarning("RegisterPayInfo");
    engine::Preferences::SetString(Prefs_WillPay, payData.ProductId);
}

void SDKManager::ResetPayInfo() {
    LogUtility::LogWarning("ResetPayInfo");
    engine::Preferences::DeleteKey(Prefs_WillPay);
}

void SDKManager::AlertPayInfo() {
    LogUtility::LogWarning("AlertPayInfo",
                           engine::Preferences::HasKey(Prefs_WillPay) ? "True" : "False");
}

// Null means that no payment of this product was started through this manager.
std::shared_ptr<PayData> SDKManager::GetTempPayData(const std::string& productId) const {
    auto it = tempPayDataCache.find(productId);
    return it == tempPayDataCache.end() ? nullptr : it->second;
}

// Ends a failed payment whose result text cannot be read. The callbacks get the SDK's own code,
// while the signal carries 1 for failure.
void SDKManager::onPayFailed(int32_t code, const std::shared_ptr<PayData>& payment) {
    // Dropped so that a later successful check does not run the callback of a failed restore.
    _restoreComplete = nullptr;
    for (const auto& h : *OnPayCompleteCallBack.Snapshot()) h(code);
    Announce(1, payment);
}

// Keeps the payment in announced_ while the signal's listeners run. If a listener for payment A
// causes B to be announced, announced_ is B during the inner dispatch and A again after it.
void SDKManager::Announce(int32_t code, const std::shared_ptr<PayData>& payment) {
    std::shared_ptr<PayData> outer = std::exchange(announced_, payment);  // nested dispatches
    SignalFactory::Create<PayCompleteSignal>().Dispatch(code);
    announced_ = std::move(outer);
}

// Clearing the handle keeps the rule that a non-null checkOrderTask means a check is due.
void SDKManager::CancelFirstCheck() {
    if (checkOrderTask) TaskManager::Instance().Remove(checkOrderTask);
    checkOrderTask = nullptr;
}

// At most one check is scheduled: a new delay replaces the earlier one.
void SDKManager::ScheduleCheck(float delay) {
    CancelFirstCheck();
    checkOrderTask = TaskManager::Instance().AddTask(delay, [this] { onCheckOrdId(); });
}

void SDKManager::OnPayComplete(int32_t retCode, std::string orderJson) {
    LogUtility::LogWarning(retCode, orderJson);
    // Cleared first, so a delayed pause check finds no open payment.
    isPaying = false;
    ResetPayInfo();
    // Taken out before listeners run, so a payment that one of them starts keeps its own entry.
    const std::shared_ptr<PayData> inProgress = std::exchange(payInProgress_, nullptr);

    std::string orderId, productId;
    const Json order = Json::parse(orderJson, nullptr, false);
    // Both ids must be present and be strings; otherwise get would throw on a wrong type.
    const bool readable = order.is_object() && order.contains("order_id") &&
                          order["order_id"].is_string() && order.contains("product_id") &&
                          order["product_id"].is_string();
    if (readable) {
        orderId = order["order_id"].get<std::string>();
        productId = order["product_id"].get<std::string>();
    } else if (retCode != 0) {
        LogUtility::LogWarningFormat(
            "支付返回参数错误：Json:{0} Error:{1}", orderJson,
            order.is_discarded() ? "not JSON" : "order_id or product_id missing");
        onPayFailed(retCode, inProgress);
        return;
    }

    // The result answers the payment in progress unless it names another product.
    const std::shared_ptr<PayData> payment =
        inProgress && (!readable || productId == inProgress->ProductId) ? inProgress : nullptr;
    // Looked up by product, apart from the payment in progress. If A is in progress and the result
    // names B, payment is null but started may still be an earlier payment for B.
    std::shared_ptr<PayData> started = GetTempPayData(productId);
    if (retCode != 0) {
        _restoreComplete = nullptr;
        Announce(1, payment);
        if (started) QuenEventHelper::OnBuyCandyComplete(*started, retCode, orderId);
    } else {
        // Starts the wait that Pay tests; a confirmed check sets it back to 0.
        isWaitForNextPay = UnixNow();
        CancelFirstCheck();
        if (started) {
            // The order is recorded with what it grants: the shop entry's id or the list of
            // content ids.
            if (auto* shop = dynamic_cast<PayDataForPurchaseShop*>(started.get())) {
                if (links.recordShopOrder) links.recordShopOrder(orderId, shop->BindId);
            } else if (auto* dlc = dynamic_cast<PayDataForDLC*>(started.get())) {
                if (links.recordDlcOrder) links.recordDlcOrder(orderId, dlc->dlcs);
            }
            // Kept by order id until the check succeeds, so the final announcement can name this
            // payment.
            if (payment && !orderId.empty()) paidOrders_[orderId] = payment;
            ScheduleCheck(2);
            QuenEventHelper::OnBuyCandyComplete(*started, retCode, orderId);
        } else {
            // No payment of this product was started here, so no order is recorded. A successful
            // session check completes it instead, and a failed one changes nothing.
            CoroutineManager::StartCoroutineWait(
                2, std::function<void()>([this, payment] {
                    // The link is tested when the delay ends, not when it is set.
                    if (links.checkSession)
                        links.checkSession([this, payment] { onCheckOrdIdSuccess(payment); },
                                           [] {});
                }));
        }
    }
    // These callbacks get the SDK's code unchanged, after the payment state has been updated.
    for (const auto& h : *OnPayCompleteCallBack.Snapshot()) h(retCode);
    LogUtility::LogFormat("OnPayComplete:RetCode:{0},Json:{1}", retCode, orderJson);
}

void SDKManager::onCheckOrdId() {
    // The task has fired, so its handle must go; otherwise the tests for a scheduled check would
    // see one that no longer exists.
    checkOrderTask = nullptr;
    // The service client would drop a second check sent while one is out; the answer to that
    // one, or its guard time, goes on with the queue.
    if (checkInFlight_ || !links.checkOrdId || !links.nextOrderToCheck) return;
    const std::optional<std::string> orderId = links.nextOrderToCheck();
    // An empty queue ends the cycle until something calls ScheduleCheck again.
    if (!orderId) return;
    checkInFlight_ = true;
    // The number tells this check's answer from a late one. If check 1 times out and check 2 is
    // out, a failure of 1 arrives with 1 against 2 and is ignored.
    const uint32_t attempt = ++checkAttempt_;
    // Set before the call: a client that fails at once ends the check inside it.
    checkGuardTask_ = TaskManager::Instance().AddTask(CheckAnswerTimeout, [this, attempt] {
        // This task is running now, so EndCheck must not try to remove it.
        checkGuardTask_ = nullptr;
        if (!checkInFlight_ || attempt != checkAttempt_) return;
        LogUtility::LogWarningFormat("Order check unanswered after {0} s, counted as failed",
                                     static_cast<int32_t>(CheckAnswerTimeout));
        OnCheckFailed(attempt);
    });
    links.checkOrdId(
        *orderId,
        [this, attempt, id = *orderId] {
            // A late answer to an abandoned check still confirms its order.
            EndCheck(attempt);
            // Takes the entry out of the map. Orders stored by an earlier run have none, so they
            // are announced with a null payment.
            auto paid = paidOrders_.extract(id);
            onCheckOrdIdSuccess(paid ? paid.mapped() : nullptr);
        },
        [this, attempt] { OnCheckFailed(attempt); });
}

// Ends the check only if it is the one out now and returns whether it did. A repeated answer gets
// false, because the first one cleared checkInFlight_.
bool SDKManager::EndCheck(uint32_t attempt) {
    if (!checkInFlight_ || attempt != checkAttempt_) return false;
    checkInFlight_ = false;
    if (checkGuardTask_) TaskManager::Instance().Remove(checkGuardTask_);
    checkGuardTask_ = nullptr;
    return true;
}

void SDKManager::OnCheckFailed(uint32_t attempt) {
    // A failure of an abandoned check changes nothing: the check out now has its own end.
    if (!EndCheck(attempt)) return;
    // A failure is followed up after 10, where a success goes on after 2.
    if (!checkOrderTask) ScheduleCheck(10);  // unless a sooner check is due already
}

void SDKManager::onCheckOrdIdSuccess(const std::shared_ptr<PayData>& payment) {
    // Emptied before the call, so the callback runs once and may set a new one.
    if (auto restore = std::exchange(_restoreComplete, nullptr)) restore();
    CancelFirstCheck();
    Announce(0, payment);
    // Lifts the payment wait, so the next Pay need not sit out WaitPayTime.
    isWaitForNextPay = 0;
    // The orders still queued (paid while this check was out, or stored by an earlier run) are
    // checked next; the check stops when none is left.
    ScheduleCheck(2);
}

void SDKManager::onApplicationPause(bool isPause) {
    // Acts on return to the foreground with a payment still open. isDelayCheckPay keeps further
    // pauses from starting a second timer.
    if (isPause || !isPaying || isDelayCheckPay) return;
    isDelayCheckPay = true;
    CoroutineManager::StartCoroutineWait(15, std::function<void()>([this] { delayCheckPay(); }));
}

void SDKManager::delayCheckPay() {
    isDelayCheckPay = false;
    // A result that came during the delay has cleared isPaying, and nothing is left to do.
    if (!isPaying) return;
    // The payment no longer counts as open, but payInProgress_ stays, so a late result can still
    // be matched.
    isPaying = false;
    if (!links.isSessionValid || !links.isSessionValid() || !links.checkSession) return;
    // Set before the call, so a callback that runs at once can clear it; both outcomes do.
    isCheckSession = true;
    links.checkSession(
        [this] {
            isCheckSession = false;
            if (links.saveLoginData) links.saveLoginData();
        },
        [this] {
            isCheckSession = false;
            LogUtility::LogWarning("Failed to CheckSession");
        });
}

// Builds the request fields and returns them without sending anything. isGetPaid selects the short
// history query for whatever payment is given; otherwise only downloadable content gives fields,
// and null or another type gives an empty list.
std::vector<std::pair<std::string, std::string>> SDKManager::Restore(
    const std::shared_ptr<PayData>& payData, bool isGetPaid) {
    if (payData) payData->SDKCurrency = CurrencyEnum::CNY;
    if (isGetPaid) return {{"isHistoryAsync", "1"}, {"type", "fromBase"}};
    auto* dlc = dynamic_cast<PayDataForDLC*>(payData.get());
    if (!dlc) return {};
    return {{"zoneId", "1"},
            {"productId", dlc->ProductId},
            {"productName", dlc->ProductName},
            {"productPrice",
             std::to_string(QuenEventHelper::PriceInHundredths(dlc->ProductId, CurrencyEnum::CNY))},
            {"exchangeRate", "1"},
            {"openId", OpenId},
            {"account", ""},
            {"charName", ""},
            {"serverName", ""},
            {"extra", GetPayExtra(dlc)}};
}

int32_t SDKManager::GetLoginType() const {
    return VersionManager::Instance().vInfo.isSDKLogin ? 11 : 100;
}

void SDKManager::OpenWebUrl(const std::string& url, std::function<void(bool)> callback) {
    LogUtility::LogWarning("OpenWebUrl:", url);
    openWebUrlCallback = std::move(callback);
    isOpenWebComplete = false;
}

std::vector<std::pair<std::string, std::string>> SDKManager::SetWXData(
    const std::string& Appid, const std::optional<std::string>& zoneId,
    const std::optional<std::string>& zoneName, const std::optional<std::string>& roleId,
    const std::optional<std::string>& roleName, const std::optional<std::string>& roleLevel,
    const std::optional<std::string>& account) {
    // appId is present in every result; the others only when they have a value. An unset zoneId is
    // left out, while one set to an empty text is kept as an empty field.
    std::vector<std::pair<std::string, std::string>> map{{"appId", Appid}};
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"zoneId", &zoneId},     {"zoneName", &zoneName},   {"roleId", &roleId},
        {"roleName", &roleName}, {"roleLevel", &roleLevel}, {"account", &account}};
    for (const auto& [name, value] : fields)
        if (*value) map.emplace_back(name, **value);
    return map;
}

}  // namespace dh
