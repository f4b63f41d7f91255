#pragma once
// The game's use of the platform SDK: initialisation and automatic login at start-up, the
// login mode, payment preparation, payment results (order record, order checks against the
// game center, retries) and the session re-check after returning from the payment screen.
//
// The order record and the game-center calls live in higher layers: they reach this class as
// the functions of SDKManager::Links, set once by the composition root.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Handler.h"
#include "core/Signal.h"
#include "core/TaskManager.h"
#include "engine/core/Routine.h"
#include "engine/core/Services.h"
#include "sdk/PayData.h"

namespace dh {

class SDKManager {
  public:
    // No argument; raised when the session becomes invalid.
    class LoginStateChangeSignal : public Signal<> {};
    // 0 = order confirmed, 1 = payment failed.
    class PayCompleteSignal : public Signal<int32_t> {};

    enum class Zone : int32_t { None = 0, Quorvo = 1 };
    static constexpr Zone ZoneId = Zone::Quorvo;

    // What the SDK manager asks of the order record and of the game-center client.
    struct Links {
        std::function<bool()> hasUnfinishedOrder;
        std::function<void(const std::string& orderId, int32_t shopId)> recordShopOrder;
        std::function<void(const std::string& orderId, const std::vector<std::string>& dlcs)>
            recordDlcOrder;
        // The newest recorded order checked fewer than 10 times, its retry count increased.
        std::function<std::optional<std::string>()> nextOrderToCheck;
        std::function<void(const std::string& orderId, std::function<void()> success,
                           std::function<void()> failed)>
            checkOrdId;
        std::function<void(std::function<void()> success, std::function<void()> failed)>
            checkSession;
        std::function<bool()> isSessionValid;
        std::function<void()> saveLoginData;
        // Loads the stored records of the current account and queues them for order checks;
        // the number queued.
        std::function<int32_t()> queueStoredOrders;
    };
    static inline Links links;

    static inline const std::string LOGINMODE_WXMINIGAME = "WXMINIGAME";
    static inline const std::string DeviceMode = "Device";
    static inline const std::string Prefs_LoginMode = "GuanFang.LoginMode";
    static inline const std::string Prefs_WillPay = "WillPay";
    static constexpr int32_t WaitPayTime = 60;
    // An order check not answered by then (the service client dropped it, or its answer was
    // lost) counts as failed: the next check goes out 10 s later.
    static constexpr float CheckAnswerTimeout = 30;

    // One per engine (one of its services), with the cached login mode.
    static SDKManager& Instance();
    ~SDKManager();

    // The cached mode once set in this run; before that the stored preference, read each time.
    static std::string LoginMode();
    // Caches, writes the preference and saves the store.
    static void SetLoginMode(const std::string& mode);

    // Start-up: Init, then waits until the SDK login finished.
    engine::Routine InitSDK();
    // Registers the SDK handlers (once), initialises the SDK and, the first time, starts
    // checking the orders a previous run paid for but did not see confirmed.
    void Init();
    void Login();
    void Pay(const std::shared_ptr<PayData>& payData);
    void onRealPay(const std::shared_ptr<PayData>& payData);
    // Empty on this platform: the prepared request goes to the SDK in onRealPay.
    void Pay(const std::string& /*zoneId*/, const std::string& /*productId*/,
             const std::string& /*pName*/, int32_t /*price*/, int32_t /*exRate*/,
             const std::string& /*extra*/) {}
    void RegisterPayInfo(const PayData& payData);
    void ResetPayInfo();
    void AlertPayInfo();
    // The request map of a restore (not sent anywhere on this platform).
    std::vector<std::pair<std::string, std::string>> Restore(
        const std::shared_ptr<PayData>& payData, bool isGetPaid);
    std::shared_ptr<PayData> GetTempPayData(const std::string& productId) const;
    // The payment handed to the SDK and not answered yet; null when none is.
    const std::shared_ptr<PayData>& PaymentInProgress() const { return payInProgress_; }
    // While PayCompleteSignal is dispatched by this manager: the payment of this run whose
    // outcome it announces. Null otherwise, and for outcomes of no payment started in this run
    // (an order paid in an earlier run, a result naming another product).
    const std::shared_ptr<PayData>& AnnouncedPayment() const { return announced_; }
    static std::string GetPayExtra(const PayData* data);
    int32_t GetLoginType() const;
    int32_t GetPlatformId() const { return 1; }
    bool IsChinaArea() const { return true; }
    // No SDK user session on this platform.
    static bool IsLogined() { return false; }
    void OpenWebUrl(const std::string& url, std::function<void(bool)> callback);
    std::vector<std::pair<std::string, std::string>> SetWXData(
        const std::string& Appid, const std::optional<std::string>& zoneId,
        const std::optional<std::string>& zoneName, const std::optional<std::string>& roleId,
        const std::optional<std::string>& roleName, const std::optional<std::string>& roleLevel,
        const std::optional<std::string>& account);
    void OnQuenEvent(const std::string&, const std::string&, const std::string&, int32_t, bool) {}
    void Logout() {}
    void FriendShare() {}
    void CallCheckSeason() {}
    bool HasLogout() const { return false; }
    void PlayADS(const std::string&) {}

    // SDK event handlers.
    void OnInitComplete(int32_t retCode);
    void OnLoginComplete(int32_t retCode, std::string json);
    void OnPayComplete(int32_t retCode, std::string orderJson);

    std::string OpenId;
    std::map<std::string, std::shared_ptr<PayData>> tempPayDataCache;
    bool bDone = false;
    std::string loginCompleteJson;  // the SDK's login result: JSON with "entity" and "sign"
    bool isCheckSession = false;
    bool isPaying = false;
    bool isDelayCheckPay = false;
    int64_t isWaitForNextPay = 0;
    TaskManager::TaskPtr checkOrderTask;
    std::function<void()> _restoreComplete;
    std::function<void(bool)> openWebUrlCallback;
    bool isOpenWebComplete = false;

    // Events for the scripts; only OnPayCompleteCallBack is raised.
    detail::HandlerList<Handler<int32_t>> OnPayCompleteCallBack;
    detail::HandlerList<Handler<std::string>> OnPaidListCallBack, OnSkuDetailListCallBack,
        OnRestoreBuyCallBack;
    detail::HandlerList<Handler<int32_t>> OnCheckSeasonCallBack;

  private:
    friend class engine::Services;
    SDKManager();
    static int64_t UnixNow();
    void onPayFailed(int32_t code, const std::shared_ptr<PayData>& payment);
    // PayCompleteSignal(code), with `payment` as the announced one meanwhile.
    void Announce(int32_t code, const std::shared_ptr<PayData>& payment);
    void onCheckOrdId();
    // Ends check `attempt` when it is the one out; false for an earlier, abandoned one.
    bool EndCheck(uint32_t attempt);
    void OnCheckFailed(uint32_t attempt);
    // The confirmation of an order; `payment` is the payment of this run it came from, if any.
    void onCheckOrdIdSuccess(const std::shared_ptr<PayData>& payment);
    void onApplicationPause(bool isPause);
    void delayCheckPay();
    void CancelFirstCheck();
    // The one pending order check, replacing an earlier pending one: the checks of all queued
    // orders run one after the other, newest first.
    void ScheduleCheck(float delay);
    // Once the session is valid: the stored orders of the account are queued and checked one
    // after the other, as a new payment's order would be.
    engine::Routine CheckStoredOrders();

    std::string mLoginMode;
    bool isSetPrefs = false;
    Handler<int32_t> initHandler_;
    Handler<int32_t, std::string> loginHandler_, payHandler_;
    Handler<bool> pauseHandler_;
    bool listeningPause_ = false;
    bool storedOrdersStarted_ = false;
    bool checkInFlight_ = false;
    uint32_t checkAttempt_ = 0;
    TaskManager::TaskPtr checkGuardTask_;
    std::shared_ptr<PayData> payInProgress_;
    std::shared_ptr<PayData> announced_;
    // Order id → the payment of this run it was paid with, until the order is confirmed.
    std::map<std::string, std::shared_ptr<PayData>> paidOrders_;
};

}  // namespace dh
