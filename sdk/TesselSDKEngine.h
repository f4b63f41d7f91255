/*
 * Gives static access to one set of SDK events per engine. Handlers are added through the
 * accessors whose names start with On, results are raised through the entry points below them, and
 * calls towards the SDK go through the pointer from Instance(). All three meet in the Events
 * object that Get() returns, so a handler hears a result only if both were directed at the same
 * engine.
 */
#pragma once
// The SDK's event hub: one handler list per SDK event, the result entry points that run them,
// and forwarding helpers to the facade. Static for the scripts; the lists belong to the
// current engine (a new engine starts with none). Adding and removing handlers is lock-free.
#include <cstdint>
#include <string>

#include "core/Handler.h"
#include "core/Signal.h"
#include "sdk/TesselSDKUtil.h"

namespace dh {

class TesselSDK;

// The type arguments become the handler's parameters, in order, and must accept what the matching
// result function passes to Raise: a list of <int32_t, std::string> is run with (retCode, json).
template <class... A>
using TesselSDKEvent = dh::detail::HandlerList<Handler<A...>>;

class TesselSDKEngine {
  public:
    // Lists and facade pointer share one object, so a new engine replaces them together and
    // neither can outlast the other.
    struct Events {
        // These events carry the result code alone.
        TesselSDKEvent<int32_t> OnInitComplete, OnLogoutComplete, OnQuitGameButtonComplete,
            OnCheckActivedComplete;
        // Result code first, then the text that came with it, handed over unparsed.
        TesselSDKEvent<int32_t, std::string> OnLoginComplete, OnPayComplete, OnOfflineLoginComplete,
            OnActiveResultComplete, OnMobileCodeComplete, OnCallFunctionComplete, OnShareComplete,
            OnPushComplete, OnRecordComplete, OnVoiceComplete, OnBarrageComplete;
        // Result code, login type name, JSON. The name stands in the middle, whereas LoginResult
        // takes its number last.
        TesselSDKEvent<int32_t, std::string, std::string> OnLoginCompleteWithType;
        TesselSDKEvent<std::string> OnImmediateMessage;
        // Null until Instance() is first called for this engine. Not owned: nothing in this class
        // deletes it.
        TesselSDK* _basePlatform = nullptr;
    };
    static Events& Get();

    // The accessors return references, so adding a handler changes the engine's own list and not a
    // copy. Each call looks up the current engine anew.
    static TesselSDKEvent<int32_t>& OnInitComplete() { return Get().OnInitComplete; }
    static TesselSDKEvent<int32_t>& OnLogoutComplete() { return Get().OnLogoutComplete; }
    static TesselSDKEvent<int32_t>& OnQuitGameButtonComplete() {
        return Get().OnQuitGameButtonComplete;
    }
    static TesselSDKEvent<int32_t, std::string>& OnLoginComplete() { return Get().OnLoginComplete; }
    // Run before OnLoginComplete for the same login; a handler that needs the login type belongs
    // here, because the plain event does not carry it.
    static TesselSDKEvent<int32_t, std::string, std::string>& OnLoginCompleteWithType() {
        return Get().OnLoginCompleteWithType;
    }
    static TesselSDKEvent<int32_t, std::string>& OnPayComplete() { return Get().OnPayComplete; }
    static TesselSDKEvent<int32_t, std::string>& OnOfflineLoginComplete() {
        return Get().OnOfflineLoginComplete;
    }
    static TesselSDKEvent<int32_t>& OnCheckActivedComplete() {
        return Get().OnCheckActivedComplete;
    }
    static TesselSDKEvent<int32_t, std::string>& OnActiveResultComplete() {
        return Get().OnActiveResultComplete;
    }
    static TesselSDKEvent<int32_t, std::string>& OnMobileCodeComplete() {
        return Get().OnMobileCodeComplete;
    }
    static TesselSDKEvent<int32_t, std::string>& OnCallFunctionComplete() {
        return Get().OnCallFunctionComplete;
    }
    static TesselSDKEvent<int32_t, std::string>& OnShareComplete() { return Get().OnShareComplete; }
    static TesselSDKEvent<int32_t, std::string>& OnPushComplete() { return Get().OnPushComplete; }
    static TesselSDKEvent<int32_t, std::string>& OnRecordComplete() {
        return Get().OnRecordComplete;
    }
    static TesselSDKEvent<int32_t, std::string>& OnVoiceComplete() { return Get().OnVoiceComplete; }
    static TesselSDKEvent<int32_t, std::string>& OnBarrageComplete() {
        return Get().OnBarrageComplete;
    }
    // The one event without a result code: its handlers get just the text.
    static TesselSDKEvent<std::string>& OnImmediateMessage() { return Get().OnImmediateMessage; }

    // The facade, fetched once from its holder and cached.
    static TesselSDK* Instance();

    // The entry points from here to ImmediateMessage run their handlers before they return, on the
    // thread that calls them.
    static void InitResult(int32_t retCode);
    // `what` selects the type name through LoginTypeName, for instance 33 gives
    // "KORVANE_ACCOUNT_BIND"; an unlisted number still raises both login events, the typed one
    // with "UNKNOWN".
    static void LoginResult(int32_t retCode, const std::string& json, int32_t what);
    static void PayResult(int32_t retCode, const std::string& orderJson);
    static void LogoutResult(int32_t retCode);
    static void QuitGameResult(int32_t retCode);
    static void OfflineLoginResult(int32_t retCode, const std::string& json);
    static void CheckActivedResult(int32_t retCode);
    static void ActivedResult(int32_t retCode, const std::string& json);
    static void MobileCodeResult(int32_t retCode, const std::string& json);
    static void CallFunctionResult(int32_t retCode, const std::string& json);
    static void ShareResult(int32_t retCode, const std::string& json);
    static void PushResult(int32_t retCode, const std::string& json);
    static void RecordResult(int32_t retCode, const std::string& json);
    static void VoiceResult(int32_t retCode, const std::string& json);
    static void BarrageResult(int32_t retCode, const std::string& json);
    static void ImmediateMessage(const std::string& json);

    // The login type's name for a `what` ("UNKNOWN" for other values).
    static std::string LoginTypeName(int32_t what);

    // From here on the calls go to the facade; the first one for an engine also fetches and caches
    // it.
    static void InitQuenSDK(const std::string& gameId, const std::string& gameName,
                            bool isLandScape);
    static void EnableDebugQuen();
    // Asked of the facade at each call; the answer is not cached here.
    static bool IsLogined();
    static std::string GetUserInfo();
    static void SwitchUser();
    static void OpenBaseWeb(const std::string& url);
    static std::string GetQuenAccountList();
    static void LoginExtend(int32_t type, const TesselSDKUtil::StringMap& maps);
    static void SendMobileCode(const std::string& mobile, const TesselSDKUtil::StringMap& maps);
};

}  // namespace dh
