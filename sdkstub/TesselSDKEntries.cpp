// The SDK's native entry points, with the argument orders the game's bridge uses. Entry
// points the stand-in has no behaviour for accept their arguments and answer the default.
#include <string>

#include "sdkstub/StubSdk.h"

// C linkage keeps the plain function name for lookup by name, and default visibility keeps the
// symbol exported even when the library is built with hidden symbols.
#define DH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using C = const char*;
using dh::sdkstub::StubSdk;

// Building a std::string from a null pointer is undefined, so null becomes empty text here and the
// two look the same to StubSdk.
std::string S(C text) {
    return text ? text : "";
}

}  // namespace

// Only the pointer is kept, so the host struct must outlive every later call and the background
// threads.
DH_EXPORT void TesselSDK_nativeAttachHost(const TesselSDKHost* host) {
    StubSdk::Instance().AttachHost(host);
}
// A later call replaces the listener. A null or empty object name turns messages off.
DH_EXPORT void TesselSDK_nativeRegister(C object, C method) {
    StubSdk::Instance().Register(S(object), S(method));
}
// The outcome arrives as a message with what=8, not as a return value.
DH_EXPORT void TesselSDK_nativeInit(C, C, int) {
    StubSdk::Instance().Init();
}
DH_EXPORT void TesselSDK_nativeLogin(int, C) {
    StubSdk::Instance().Login();
}
DH_EXPORT void TesselSDK_nativeSwitchUser() {
    StubSdk::Instance().SwitchUser();
}
DH_EXPORT void TesselSDK_nativeUserCenter() {}
DH_EXPORT void TesselSDK_nativeDebugMode() {}
// The price goes into the order text unchanged. The result comes as what=3, usually from another
// thread and after this call has returned.
DH_EXPORT void TesselSDK_nativePay(C, C productId, C productName, int productPrice, int, C extra) {
    StubSdk::Instance().Pay(S(productId), S(productName), productPrice, S(extra));
}
DH_EXPORT void TesselSDK_nativeShowToolbar() {}
DH_EXPORT void TesselSDK_nativeHideToolbar() {}
// Matches nativeSwitchUser, which does have behaviour, while the user center below reports 0 and
// its entry is empty.
DH_EXPORT int TesselSDK_nativeHasSwitchUser() {
    return 1;
}
DH_EXPORT int TesselSDK_nativeHasUserCenter() {
    return 0;
}
DH_EXPORT void TesselSDK_nativeScanCodeLogin() {}
DH_EXPORT int TesselSDK_nativeHasOffelineLogin() {
    return 0;
}
DH_EXPORT int TesselSDK_nativeHasRealNameAuth() {
    return 0;
}
DH_EXPORT void TesselSDK_nativeRealNameAuth() {}
DH_EXPORT void TesselSDK_nativeOfflineLogin() {}
// True from a successful login until the user is switched; a failed login leaves the earlier state
// as it was.
DH_EXPORT int TesselSDK_nativeIsLogined() {
    return StubSdk::Instance().IsLogined() ? 1 : 0;
}
DH_EXPORT int TesselSDK_nativeGetPlatformId() {
    return 1;
}
DH_EXPORT void TesselSDK_nativeSetZoneId(C) {}
DH_EXPORT int TesselSDK_nativeHasQuitDialog() {
    return 0;
}
DH_EXPORT void TesselSDK_nativeQuitGameBtn() {}
DH_EXPORT void TesselSDK_nativeSetActivity() {}
// The game reports its role once logged in to its own server: the role id is the account the
// stand-in pays for.
DH_EXPORT void TesselSDK_nativeLoginOkKorvane(C roleId, C, C, C, C, C) {
    // A payment copies the role when it starts, so a later change affects only later payments. The
    // text must be numeric for the payment request to be built.
    StubSdk::Instance().SetRole(S(roleId));
}
DH_EXPORT void TesselSDK_nativeCreateRoleKorvane(C, C, C, C, C, C) {}
DH_EXPORT void TesselSDK_nativeRoleLevelUpKorvane(C, C, C, C, C, C) {}
// Points into the singleton's own string, which the next login or user switch changes; callers
// should copy the text before then.
DH_EXPORT C TesselSDK_nativeGetUserInfo() {
    return StubSdk::Instance().GetUserInfo();
}
DH_EXPORT void TesselSDK_nativeOnEvent(C gameId, C eventType, C eventData, int policyType,
                                       int isCollectBaseData) {
    StubSdk::Instance().OnEvent(S(gameId), S(eventType), S(eventData), policyType,
                                isCollectBaseData != 0);
}
DH_EXPORT void TesselSDK_nativeLoginExtend(int, C) {}
DH_EXPORT void TesselSDK_nativeSendMobileCode(C, C) {}
// A string literal holding an empty JSON array: it stays valid for the whole run and must not be
// freed.
DH_EXPORT C TesselSDK_nativeGetQuenAccountList() {
    return "[]";
}
DH_EXPORT void TesselSDK_nativeCheckActived(C, C, C) {}
DH_EXPORT void TesselSDK_nativeShowActivieView() {}
DH_EXPORT void TesselSDK_nativeCloseActiveView() {}
// "postImmediate" posts the map text through the Java route, from a thread of the stand-in.
DH_EXPORT int TesselSDK_nativeCallFunction(C functionName, C maps) {
    // Compared by content, with a null name treated as unknown.
    if (S(functionName) != "postImmediate") return 0;
    StubSdk::Instance().PostImmediate(S(maps));
    // Means the name was recognised, not that the text was delivered: in "silent" mode nothing is
    // posted and the result is still 1.
    return 1;
}
DH_EXPORT void TesselSDK_nativeShare(int, C, int) {}
DH_EXPORT void TesselSDK_nativeShareWithUI(C, int) {}
DH_EXPORT void TesselSDK_nativePushBindAccount(C) {}
DH_EXPORT void TesselSDK_nativeFunLogin(C) {}
DH_EXPORT void TesselSDK_nativeSetLocalLanguage(C) {}
DH_EXPORT void TesselSDK_nativeOpenBaseWeb(C) {}
DH_EXPORT void TesselSDK_nativeBindLocalNotification(C) {}
// Gives empty text for any function name, including "postImmediate", which is handled only by
// nativeCallFunction.
DH_EXPORT C TesselSDK_nativeCallFuncWithSync(C, C) {
    return "";
}
DH_EXPORT int TesselSDK_nativeisHasJoinQQGroup() {
    return 0;
}
DH_EXPORT void TesselSDK_nativejoinQQGroup() {}
