#include "gamecenter/ProtoServer.h"

#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Device.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/ProtoCheckValid.h"

namespace dh {

// The servers, the signs in flight and the request time-out of one engine.
struct ProtoServer::Cache {
    std::map<std::string, std::unique_ptr<ProtoServer>> servers;
    std::map<std::string, int> callCount;
    float requestTimeout = DefaultRequestTimeout;
};

ProtoServer::Cache& ProtoServer::TheCache() {
    return engine::Services::Current().Get<Cache>();
}

std::map<std::string, std::unique_ptr<ProtoServer>>& ProtoServer::cachedServer() {
    return TheCache().servers;
}

std::map<std::string, int>& ProtoServer::callCount() {
    return TheCache().callCount;
}

float ProtoServer::RequestTimeout() {
    return TheCache().requestTimeout;
}

void ProtoServer::SetRequestTimeout(float seconds) {
    TheCache().requestTimeout = seconds;
}

ProtoServer* ProtoServer::Create(const std::string& server) {
    auto& slot = cachedServer()[server];
    if (!slot) slot.reset(new ProtoServer(server));
    return slot.get();
}

void ProtoServer::Call(ProtoRequestPtr request) {
    if (!request) return;
    if (server_.empty()) {
        LogUtility::LogWarning("ServerAddress is Empty");
        if (request->OnFailed) request->OnFailed();
        return;
    }
    if (!request->Sign.empty()) {
        auto [it, inserted] = callCount().try_emplace(request->Sign, 1);
        if (!inserted && it->second > 0) return;  // same request already in flight
    }
    std::string url = server_ + request->Route;
    LogUtility::LogWarningFormat("[Call({0})]{1}", url, request->ToString());
    CoroutineManager::StartCoroutine(Send(std::move(request), std::move(url)));
}

engine::Routine ProtoServer::Send(ProtoRequestPtr request, std::string url) {
    engine::HttpRequest::Ptr http =
        request->Method == "GET"
            ? engine::HttpRequest::Get(url)
            : engine::HttpRequest::Post(url, request->BodyBytes, "application/octet-stream");
    http->SetHeader("Cookie", "device=" + engine::Device::DeviceUniqueIdentifier());
    http->SetTimeout(RequestTimeout());
    http->Send();
    co_await engine::AsyncOperationPtr(http);

    if (!request->Sign.empty()) callCount().erase(request->Sign);
    if (http->Result() != engine::HttpResult::Success) {
        LogUtility::LogWarningFormat("url:{0},网络错误,访问失败", url);
        if (request->OnFailed) request->OnFailed();
        LogUtility::LogError(http->Error());
        co_return;
    }
    Answer(*request, url, http->Body());
}

void ProtoServer::Answer(ProtoRequest& request, const std::string& url, const std::string& body) {
    parse.SetResponse(body);
    LogUtility::LogWarning(request.Sign + " Response:" + MaskJsonMember(body, "session"));
    if (!request.OnResponse) {
        LogUtility::LogWarningFormat("{0}request.OnResponse 为null", url);
        if (request.OnFailed) request.OnFailed();
        return;
    }
    if (parse.GetInt("ret") == 200 && ProtoCheckValid::IsDataValid(request.Sign, parse)) {
        GameItemMgr& items = GameItemMgr::Instance();
        items.MakeNetCaches();
        items.AddItems(parse.GetArray("gameitems"));
    }
    request.OnResponse(request, parse);
    float now = static_cast<float>(engine::Engine::Current().GetTime().realtimeSinceStartup);
    LogUtility::LogWarningFormat("Callback_{0}:UseTime:{1}", request.Sign, now - request.StartTime);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// End of the JSON string starting at text[i] == '"' (one past its closing quote).
size_t StringEnd(std::string_view text, size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// End of the bracketed value starting at text[i] ('{' or '['), strings skipped.
size_t BracketEnd(std::string_view text, size_t i) {
    int depth = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            i = StringEnd(text, i);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return text.size();
}

}  // namespace

std::string MaskJsonMember(std::string_view text, std::string_view member) {
    std::string out;
    out.reserve(text.size());
    const std::string needle = "\"" + std::string(member) + "\"";
    size_t pos = 0;
    for (size_t hit; (hit = text.find(needle, pos)) != std::string_view::npos;) {
        size_t i = hit + needle.size();
        while (i < text.size() && IsBlank(text[i])) ++i;
        const bool isMember = i < text.size() && text[i] == ':';
        if (isMember) ++i;
        while (isMember && i < text.size() && IsBlank(text[i])) ++i;
        out.append(text.substr(pos, i - pos));
        pos = i;
        if (!isMember || i >= text.size()) continue;
        if (text[i] == '"') {
            out += "\"***\"";
            pos = StringEnd(text, i);
        } else if (text[i] == '{' || text[i] == '[') {
            out += "\"***\"";
            pos = BracketEnd(text, i);
        }
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace dh
