/*
 * Declares the SDK's operations as two abstract layers, the main interface building on the
 * extension one, so a caller holding the main interface reaches both. There is no state or logic
 * here, and an implementation must supply every operation before it can be created. Login and
 * payment return nothing, so their outcome can't be read from the call itself.
 */
#pragma once
// The platform SDK's operations, as the facade offers them: the extension operations and the
// main ones, in their declaration order.
#include <cstdint>
#include <string>

#include "sdk/TesselPayInfo.h"
#include "sdk/TesselSDKUtil.h"

namespace dh {

class ITesselSDKExtend {
  public:
    using StringMap = TesselSDKUtil::StringMap;
    // Lets an implementation be deleted through a pointer to either interface.
    virtual ~ITesselSDKExtend() = default;
    virtual void LoginExtend(int32_t type, const StringMap& maps) = 0;
    virtual void SendMobileCode(const std::string& mobile, const StringMap& maps) = 0;
    virtual std::string GetQuenAccountList() = 0;
    virtual void CheckActived(const std::string& userId, const std::string& channelId,
                              const std::string& account) = 0;
    virtual void ShowActivieView() = 0;
    virtual void CloseActiveView() = 0;
    // Takes the same arguments as CallFuncWithSync, but answers with a bool where that one returns
    // a text.
    virtual bool CallFunction(const std::string& functionName, const StringMap& maps) = 0;
    virtual void Share(int32_t platName, const std::string& shareParams, int32_t type) = 0;
    virtual void ShareWithUI(const std::string& shareParams, int32_t type) = 0;
    virtual void PushBindAccount(const std::string& openId) = 0;
    virtual void FunLogin(const StringMap& maps) = 0;
    virtual void SetLocalLanguage(const std::string& language) = 0;
    virtual void OpenBaseWeb(const std::string& url) = 0;
    virtual void BindLocalNotification(const StringMap& maps) = 0;
    virtual std::string CallFuncWithSync(const std::string& functionName,
                                         const StringMap& maps) = 0;
};

// A new pure operation in either layer makes implementations abstract until they override it.
class ITesselSDK : public ITesselSDKExtend {
  public:
    virtual void InitQuenSDK(const std::string& gameId, const std::string& gameName,
                             bool isLandScape) = 0;
    virtual void EnableDebugQuen() = 0;
    virtual void Login(bool isAutologin, const std::string& extra) = 0;
    virtual void SwitchUser() = 0;
    virtual void UserCenter() = 0;
    virtual void ScanCodeLogin() = 0;
    virtual bool IsLogined() = 0;
    virtual bool HasOfflineLogin() = 0;
    virtual void OfflineLogin() = 0;
    virtual bool HasRealNameAuth() = 0;
    virtual void RealNameAuth() = 0;
    virtual std::string GetUserInfo() = 0;
    // The details come by reference, so an implementation that needs them after returning must
    // keep a copy.
    virtual void Pay(const TesselPayInfo& payinfo) = 0;
    virtual void ShowToolBar() = 0;
    virtual void HideToolBar() = 0;
    virtual int32_t GetPlatformId() = 0;
    virtual void SetZoneId(const std::string& id) = 0;
    virtual void SetActivity() = 0;
    virtual void OnQuenEvent(const std::string& gameId, const std::string& eventType,
                             const std::string& eventData, int32_t policyType,
                             bool isCollectBaseData) = 0;
    // The three queries here pair with UserCenter, SwitchUser and QuitGameBtn; nothing in the
    // interface forces a caller to ask first.
    virtual bool HasUserCenter() = 0;
    virtual bool HasSwitchUser() = 0;
    virtual bool HasQuitDialog() = 0;
    virtual void QuitGameBtn() = 0;
    virtual void LoginOkKorvane(const std::string& roleId, const std::string& roleName,
                                const std::string& roleLevel, const std::string& zoneId,
                                const std::string& zoneName, const StringMap& maps) = 0;
    virtual void CreateRoleKorvane(const std::string& roleId, const std::string& roleName,
                                   const std::string& roleLevel, const std::string& zoneId,
                                   const std::string& zoneName, const StringMap& maps) = 0;
    // The level stands after the zone here, but before it in the login and role creation calls.
    // All are strings, so the compiler won't notice a swapped order.
    virtual void RoleLevelUpKorvane(const std::string& roleId, const std::string& roleName,
                                    const std::string& zoneId, const std::string& zoneName,
                                    const std::string& level, const StringMap& maps) = 0;
    virtual bool isHasJoinQQGroup() = 0;
    virtual void joinQQGroup() = 0;
};

}  // namespace dh
