#pragma once
// The facade of the platform SDK: each operation forwards to one native entry point
// "TesselSDK_native…" of the SDK library (setting "sdkLibrary", by default the
// TesselSDKProtocol library beside the executable), resolved by name on its first call. Strings
// go out as C strings that live for the call, booleans as C ints; a string result is the
// library's C string. Without the library or the entry point an operation does nothing and
// returns the default (logged once per name).
//
// The component lives on the holder "__TesselSDK(Singleton)"; the library's results arrive as
// the message "TesselSDKListener" sent to that object, Java-route messages as
// "ImmediateMessage" (queued there from the Java thread).
#include <cstdint>
#include <string>

#include "sdk/ITesselSDK.h"
#include "sdk/TesselPayInfo.h"
#include "sdk/TesselSDKSingletonForMono.h"
#include "sdk/TesselSDKUtil.h"

namespace dh {

class NativeLibrary;

class TesselSDK : public TesselSDKSingletonForMono<TesselSDK>, public ITesselSDK {
  public:
    static inline const std::string ListenerMethod = "TesselSDKListener";
    static inline const std::string ImmediateMethod = "ImmediateMessage";

    // The library file: the setting "sdkLibrary", else "libTesselSDKProtocol.so" beside the
    // running executable.
    static std::string LibraryPath();
    // The library of that path (opened once per process; the SDK's host table handed over
    // when it exports TesselSDK_nativeAttachHost).
    static NativeLibrary& Library();

    void SetListener(const std::string& functionName);
    void InitQuenSDK(const std::string& gameId, const std::string& gameName,
                     bool isLandScape) override;
    void EnableDebugQuen() override;
    void Login(bool isAutologin, const std::string& extra) override;
    void SwitchUser() override;
    void UserCenter() override;
    void ScanCodeLogin() override;
    bool IsLogined() override;
    bool HasOfflineLogin() override;
    void OfflineLogin() override;
    bool HasRealNameAuth() override;
    void RealNameAuth() override;
    std::string GetUserInfo() override;
    void Pay(const TesselPayInfo& payinfo) override;
    void ShowToolBar() override;
    void HideToolBar() override;
    int32_t GetPlatformId() override;
    void SetZoneId(const std::string& id) override;
    void SetActivity() override;
    void OnQuenEvent(const std::string& gameId, const std::string& eventType,
                     const std::string& eventData, int32_t policyType,
                     bool isCollectBaseData) override;
    bool HasUserCenter() override;
    bool HasSwitchUser() override;
    bool HasQuitDialog() override;
    void QuitGameBtn() override;
    void LoginOkKorvane(const std::string& roleId, const std::string& roleName,
                        const std::string& roleLevel, const std::string& zoneId,
                        const std::string& zoneName, const StringMap& maps) override;
    void CreateRoleKorvane(const std::string& roleId, const std::string& roleName,
                           const std::string& roleLevel, const std::string& zoneId,
                           const std::string& zoneName, const StringMap& maps) override;
    void RoleLevelUpKorvane(const std::string& roleId, const std::string& roleName,
                            const std::string& zoneId, const std::string& zoneName,
                            const std::string& level, const StringMap& maps) override;
    bool isHasJoinQQGroup() override;
    void joinQQGroup() override;

    void LoginExtend(int32_t type, const StringMap& maps) override;
    void SendMobileCode(const std::string& mobile, const StringMap& maps) override;
    std::string GetQuenAccountList() override;
    void CheckActived(const std::string& userId, const std::string& channelId,
                      const std::string& account) override;
    void ShowActivieView() override;
    void CloseActiveView() override;
    bool CallFunction(const std::string& functionName, const StringMap& maps) override;
    void Share(int32_t platName, const std::string& shareParams, int32_t type) override;
    void ShareWithUI(const std::string& shareParams, int32_t type) override;
    void PushBindAccount(const std::string& openId) override;
    void FunLogin(const StringMap& maps) override;
    void SetLocalLanguage(const std::string& language) override;
    void OpenBaseWeb(const std::string& url) override;
    void BindLocalNotification(const StringMap& maps) override;
    std::string CallFuncWithSync(const std::string& functionName, const StringMap& maps) override;

    // A library-route message: routed by its `what` to the result entry points.
    void TesselSDKListener(const std::string& message);

  protected:
    bool OnMessage(std::string_view method, std::string_view argument) override;
    void OnDestroy() override;
};

}  // namespace dh
