/*
 * Chooses a login route, sends the request through ProtoLogin and stores the outcome in State. The
 * SDK route first checks the SDK's login record and then passes on its entity and sign; the device
 * route puts the device id into the account record. Both routes set the SDK login mode before
 * sending and share the same two handlers, of which the failure one clears that mode again.
 */
#include "gamecenter/LoginToPVEServer.h"

#include <algorithm>

#include "content/VersionManager.h"
#include "core/LogUtility.h"
#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "gamecenter/JsonText.h"
#include "gamecenter/Proto.h"
#include "sdk/SDKManager.h"

namespace dh {
namespace {

// Works on raw text and not on a parsed value, because the log line is also needed when the record
// does not parse.
std::string MaskedLoginJson(const std::string& json) {
    return MaskJsonMember(MaskJsonMember(json, "entity"), "sign");
}

}  // namespace

LoginToPVEServer& LoginToPVEServer::Instance() {
    auto& engine = engine::Engine::Current();
    engine::GameObject* holder = engine.Find("LoginToPVEServer");
    if (!holder) {
        holder = engine.CreateGameObject("LoginToPVEServer");
        engine::GameObject::DontDestroyOnLoad(holder);
    }
    // Looked up separately from the object, since an object of that name can exist without this
    // component.
    if (auto* existing = holder->GetComponent<LoginToPVEServer>()) return *existing;
    return *holder->AddComponent<LoginToPVEServer>();
}

void LoginToPVEServer::StartLogin() {
    if (VersionManager::Instance().vInfo.isSDKLogin)
        LoginBySDK();
    else
        LoginByDevice();
}

void LoginToPVEServer::LoginBySDK() {
    SDKManager::SetLoginMode(SDKManager::LOGINMODE_WXMINIGAME);
    std::string channel = engine::Device::PackageIdentifier();
    // A package name such as com.a.b becomes com_a_b; this is the channel only while the SDK
    // reports no login, otherwise the platform id replaces it.
    std::replace(channel.begin(), channel.end(), '.', '_');
    if (SDKManager::IsLogined()) channel = std::to_string(SDKManager::Instance().GetPlatformId());

    const std::string& loginJson = SDKManager::Instance().loginCompleteJson;
    std::string problem;
    Json record;
    try {
        record = Json::parse(loginJson);
        // The object test comes first, so the member tests below run only on an object; the first
        // problem found is the one reported.
        if (!record.is_object())
            problem = "the login record is not a JSON object";
        else if (!record.contains("entity"))
            problem = "the login record has no entity";
        else if (!record.contains("sign"))
            problem = "the login record has no sign";
    } catch (const std::exception& e) {
        // Malformed text makes parse throw; its message joins the same log-and-return path as the
        // shape problems.
        problem = e.what();
    }
    if (!problem.empty()) {
        LogUtility::LogErrorFormat("SDK LoginJson Parse Failed: {0} Json:{1}", problem,
                                   MaskedLoginJson(loginJson));
        return;
    }
    // The SDK signed the entity's exact text: it goes out byte for byte.
    const std::string entityText(JsonMemberText(loginJson, "entity").value_or("{}"));
    // The checks above guarantee a sign member, so indexing the record neither throws nor inserts
    // a null.
    ProtoLogin::Args args{entityText, channel, Proto::GetDeviceId(),
                          ProtoParse::ValueText(record["sign"])};
    Proto::Instance().Login().Call_LoginSDK(OnSuccessHandler(), OnFailedHandler(), args);
}

void LoginToPVEServer::LoginByDevice() {
    LoginData& data = Proto::Instance().Login().LoginData();
    // Set before the request: Proto::GetCryptKey builds its text from OpenId, so a key made from
    // here on carries the device id.
    data.OpenId = Proto::GetDeviceId();
    data.Device = Proto::GetDeviceId();
    SDKManager::SetLoginMode(SDKManager::DeviceMode);
    ProtoLogin::Args args{std::to_string(SDKManager::Instance().GetPlatformId())};
    Proto::Instance().Login().Call_LoginGameCenter(OnSuccessHandler(), OnFailedHandler(), args);
}

void LoginToPVEServer::SDKManager_LoginCompletedCallBack() {
    if (!bNeedWaitForLogin) return;
    // Cleared before the login starts, so a repeated callback does nothing until the flag is set
    // again.
    bNeedWaitForLogin = false;
    LoginBySDK();
}

// The driver may be gone when the answer arrives; the handlers hold it weakly.
ProtoLogin::Callback LoginToPVEServer::OnSuccessHandler() {
    return [self = engine::Ref<LoginToPVEServer>(this)] {
        if (LoginToPVEServer* driver = self.Get()) driver->OnLoginSuccess();
    };
}

ProtoLogin::Callback LoginToPVEServer::OnFailedHandler() {
    return [self = engine::Ref<LoginToPVEServer>(this)] {
        if (LoginToPVEServer* driver = self.Get()) driver->OnLoginFailed();
    };
}

void LoginToPVEServer::OnLoginSuccess() {
    LogUtility::Log("pve服务器登录成功");
    // Saving comes before the State change, so whoever sees Success does so after SaveLoginData
    // has returned.
    Proto::Instance().Login().SaveLoginData();
    State = PVEServerLoginState::Success;
}

void LoginToPVEServer::OnLoginFailed() {
    LogUtility::Log("pve服务器登录失败");
    // Undoes the mode that either login route set before sending.
    SDKManager::SetLoginMode("");
    State = PVEServerLoginState::Failed;
}

}  // namespace dh
