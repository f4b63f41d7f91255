/*
 * Holds the state the requests share: the login handler with its account record, the server list
 * and the last encryption key. GetServers fills the list from an answer and GameServer picks from
 * it, while GetCryptKey derives its key from the account record's current values. The static
 * functions reach this state through Instance.
 */
#include "gamecenter/Proto.h"

#include "core/LogUtility.h"
#include "core/UtilCrypt.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"
#include "gamecenter/ProtoCheckValid.h"
#include "gamecenter/ProtoParam.h"
#include "gamecenter/ServerList.h"

namespace dh {

Proto::Proto() : Login_(std::make_unique<ProtoLogin>()) {}

Proto& Proto::Instance() {
    // The constructor is private, so make_unique could not call it; the lambda, being inside a
    // member, can.
    return engine::Services::Current().Get<Proto>(
        [] { return std::unique_ptr<Proto>(new Proto()); });
}

std::map<std::string, std::string>& Proto::mServerList() {
    return Instance().serverList_;
}

std::string Proto::GameServer() {
    const auto& list = mServerList();
    if (auto it = list.find("Server_" + ProtoServer::Server_Test);
        it != list.end() && !it->second.empty())
        return it->second;
    if (auto it = list.find("Server_" + ProtoServer::Server_Game); it != list.end())
        return it->second;
    return {};
}

std::string Proto::GetOpenId() {
    LoginData& data = Login().LoginData();
    return data.IsValidSession ? data.OpenId : GetDeviceId();
}

std::string Proto::GetDeviceId() {
    return engine::Device::DeviceUniqueIdentifier();
}

void Proto::HandleResponse(const ProtoRequest* request, bool isSuccess) {
    if (!request) return;
    const auto& callback = isSuccess ? request->OnSuccess : request->OnFailed;
    if (callback) callback();
}

void Proto::GetServers(const ProtoResponseParse& parse) {
    std::vector<ServerEntry> entries;
    // Returning before the clear keeps the previous list when the answer has no readable one.
    if (!ReadServerList(parse, entries)) return;
    auto& list = mServerList();
    list.clear();
    for (ServerEntry& e : entries) {
        ProtoServer::Create(e.url);
        LogUtility::Log("Server:" + e.url);
        if (!e.url.ends_with('/')) e.url += '/';
        list["Server_" + e.name] = e.url;
    }
}

std::string Proto::UrlSafeAES(std::string_view text) {
    std::string key = UtilCrypt::EncodeAES(text);
    for (char& c : key) {
        // Swaps one character for one, so the length stays the same; any "=" padding is left as it
        // is.
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return key;
}

std::string Proto::GetCryptKey() {
    const LoginData& data = Login().LoginData();
    std::string json = "{\"device\":\"";
    // Escaping keeps a quote or backslash in a value from ending the JSON string early.
    AppendJsonEscaped(json, GetDeviceId());
    json += "\",\"openId\":\"";
    AppendJsonEscaped(json, data.OpenId);
    json += "\",\"session\":\"";
    AppendJsonEscaped(json, data.Session);
    json += "\"}";
    // A change of device id, open id or session changes this text and so forces a new key. The
    // first call also encrypts, because the remembered text starts empty and this one never is.
    if (json != cryptKeyText_) {
        cryptKey_ = UrlSafeAES(json);
        cryptKeyText_ = std::move(json);
    }
    return cryptKey_;
}

// Supplies the stored account session to the overload that does the comparison.
bool ProtoCheckValid::IsDataValid(std::string_view sign, const ProtoResponseParse& parse) {
    return IsDataValid(sign, parse, Proto::Instance().Login().LoginData().Session);
}

}  // namespace dh
