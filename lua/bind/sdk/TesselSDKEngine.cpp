// TesselSDKEngine: the SDK's events (objects with :Add(fn) / :Remove(fn)), its result entry
// points and forwarding helpers.
#include "sdk/TesselSDKEngine.h"

#include "lua/ClassBuilder.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/sdk/SdkBindings.h"
#include "sdk/TesselSDK.h"

namespace dh::lua {
namespace {

using E = TesselSDKEngine;
// Connects scripts and the SDK engine in both directions. Scripts subscribe through event objects
// whose Add and Remove work on the engine's handler lists, and they can call the result entry
// points and helpers, which forward to static functions of the engine. Those functions read their
// arguments from index 1, so they are called with a dot on TesselSDKEngine. Instance is different:
// it yields a TesselSDK object, not this class table, and its methods are called with a colon.
std::string Arg(lua_State* L, int index) {
    return std::string(luaL_optstring(L, index, ""));
}
// Unlike the texts read by Arg, a code has no default: a missing one, or 1.5, raises a Lua error
// before the engine is called. Values beyond 32 bits are cut by the cast.
int32_t Code(lua_State* L, int index) {
    return static_cast<int32_t>(luaL_checkinteger(L, index));
}

int Instance(lua_State* L) {
    // The class name is the one BindTesselSDK registers and checks for, so the two spellings have
    // to stay the same.
    PushObject(L, E::Instance(), "TesselSDK");
    return 1;
}
// Makes one lua_CFunction for each engine function that takes just a code. The target is fixed at
// compile time, so no upvalue is needed, and InitResult(0) in a script calls E::InitResult(0).
template <void (*Result)(int32_t)>
int CodeResult(lua_State* L) {
    Result(Code(L, 1));
    return 0;
}
// The counterpart for a code with text. The parameter type keeps the two templates apart: naming
// an engine function with the wrong signature does not compile. A script may omit the text, which
// then arrives as "".
template <void (*Result)(int32_t, const std::string&)>
int JsonResult(lua_State* L) {
    Result(Code(L, 1), Arg(L, 2));
    return 0;
}
int LoginResult(lua_State* L) {
    // A third argument rules out JsonResult here. Omitting it passes 1, so LoginResult(0, "{}")
    // calls the engine with 0, "{}" and 1.
    E::LoginResult(Code(L, 1), Arg(L, 2), static_cast<int32_t>(luaL_optinteger(L, 3, 1)));
    return 0;
}
int ImmediateMessage(lua_State* L) {
    E::ImmediateMessage(Arg(L, 1));
    return 0;
}
int InitQuenSDK(lua_State* L) {
    // An omitted flag is false; any value other than nil and false, even 0 or "", is true.
    E::InitQuenSDK(Arg(L, 1), Arg(L, 2), lua_toboolean(L, 3));
    return 0;
}
int EnableDebugQuen(lua_State*) {
    E::EnableDebugQuen();
    return 0;
}
int IsLogined(lua_State* L) {
    Push(L, E::IsLogined());
    return 1;
}
int GetUserInfo(lua_State* L) {
    Push(L, E::GetUserInfo());
    return 1;
}
int SwitchUser(lua_State*) {
    E::SwitchUser();
    return 0;
}
int OpenBaseWeb(lua_State* L) {
    E::OpenBaseWeb(Arg(L, 1));
    return 0;
}
int GetQuenAccountList(lua_State* L) {
    Push(L, E::GetQuenAccountList());
    return 1;
}
int LoginExtend(lua_State* L) {
    // The type is required, while the table may be nil and then gives no pairs.
    E::LoginExtend(Code(L, 1), StringPairs(L, 2));
    return 0;
}
int SendMobileCode(lua_State* L) {
    E::SendMobileCode(Arg(L, 1), StringPairs(L, 2));
    return 0;
}

}  // namespace

// The types after each list are the handler's parameters in order: with int32_t and std::string
// the script function is called as fn(code, text). They must match the list's handler type, or the
// binding does not compile. SdkEventObject builds a new table on each call, but handlers live in
// the engine's list, so one added through one table can be removed through another if the same
// function is passed.
void BindTesselSDKEngine(lua_State* L) {
    // Stub signatures shared by the CodeResult and JsonResult bindings. They describe what those
    // templates read from the stack, so a change to either template's arguments has to be repeated
    // here.
    constexpr const char* kCode = "fun(retCode: integer)";
    constexpr const char* kJson = "fun(retCode: integer, json: string)";
    ClassBuilder(L, "TesselSDKEngine", "The platform SDK's events, results and helpers")
        .StaticProperty("Instance", Instance, nullptr, "TesselSDK")
        .StaticProperty("OnInitComplete", SdkEventObject<&E::OnInitComplete, int32_t>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnLogoutComplete", SdkEventObject<&E::OnLogoutComplete, int32_t>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnQuitGameButtonComplete",
                        SdkEventObject<&E::OnQuitGameButtonComplete, int32_t>, nullptr, "SdkEvent")
        .StaticProperty("OnLoginComplete",
                        SdkEventObject<&E::OnLoginComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty(
            "OnLoginCompleteWithType",
            SdkEventObject<&E::OnLoginCompleteWithType, int32_t, std::string, std::string>, nullptr,
            "SdkEvent")
        .StaticProperty("OnPayComplete", SdkEventObject<&E::OnPayComplete, int32_t, std::string>,
                        nullptr, "SdkEvent")
        .StaticProperty("OnOfflineLoginComplete",
                        SdkEventObject<&E::OnOfflineLoginComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnCheckActivedComplete",
                        SdkEventObject<&E::OnCheckActivedComplete, int32_t>, nullptr, "SdkEvent")
        .StaticProperty("OnActiveResultComplete",
                        SdkEventObject<&E::OnActiveResultComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnMobileCodeComplete",
                        SdkEventObject<&E::OnMobileCodeComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnCallFunctionComplete",
                        SdkEventObject<&E::OnCallFunctionComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnShareComplete",
                        SdkEventObject<&E::OnShareComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnPushComplete", SdkEventObject<&E::OnPushComplete, int32_t, std::string>,
                        nullptr, "SdkEvent")
        .StaticProperty("OnRecordComplete",
                        SdkEventObject<&E::OnRecordComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnVoiceComplete",
                        SdkEventObject<&E::OnVoiceComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnBarrageComplete",
                        SdkEventObject<&E::OnBarrageComplete, int32_t, std::string>, nullptr,
                        "SdkEvent")
        .StaticProperty("OnImmediateMessage", SdkEventObject<&E::OnImmediateMessage, std::string>,
                        nullptr, "SdkEvent")
        .Function("InitResult", CodeResult<&E::InitResult>, kCode)
        .Function("LoginResult", LoginResult, "fun(retCode: integer, json: string, what: integer)")
        .Function("PayResult", JsonResult<&E::PayResult>, kJson)
        .Function("LogoutResult", CodeResult<&E::LogoutResult>, kCode)
        .Function("QuitGameResult", CodeResult<&E::QuitGameResult>, kCode)
        .Function("OfflineLoginResult", JsonResult<&E::OfflineLoginResult>, kJson)
        .Function("CheckActivedResult", CodeResult<&E::CheckActivedResult>, kCode)
        .Function("ActivedResult", JsonResult<&E::ActivedResult>, kJson)
        .Function("MobileCodeResult", JsonResult<&E::MobileCodeResult>, kJson)
        .Function("CallFunctionResult", JsonResult<&E::CallFunctionResult>, kJson)
        .Function("ShareResult", JsonResult<&E::ShareResult>, kJson)
        .Function("PushResult", JsonResult<&E::PushResult>, kJson)
        .Function("RecordResult", JsonResult<&E::RecordResult>, kJson)
        .Function("VoiceResult", JsonResult<&E::VoiceResult>, kJson)
        .Function("BarrageResult", JsonResult<&E::BarrageResult>, kJson)
        .Function("ImmediateMessage", ImmediateMessage, "fun(json: string)")
        .Function("InitQuenSDK", InitQuenSDK,
                  "fun(gameId: string, gameName: string, isLandScape: boolean)")
        .Function("EnableDebugQuen", EnableDebugQuen, "fun()")
        .Function("IsLogined", IsLogined, "fun(): boolean")
        .Function("GetUserInfo", GetUserInfo, "fun(): string")
        .Function("SwitchUser", SwitchUser, "fun()")
        .Function("OpenBaseWeb", OpenBaseWeb, "fun(url: string)")
        .Function("GetQuenAccountList", GetQuenAccountList, "fun(): string")
        .Function("LoginExtend", LoginExtend, "fun(type: integer, maps: table<string, string>?)")
        .Function("SendMobileCode", SendMobileCode,
                  "fun(mobile: string, maps: table<string, string>?)");
}

}  // namespace dh::lua
