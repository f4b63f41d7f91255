/*
 * Sends game-center requests over HTTP and hands each answer to the request's own handler. Call
 * turns a request away or starts the Send coroutine, which waits for the result and, on success,
 * passes the body to Answer. The server table, the signs in flight and the time-out sit in one
 * Cache of the current engine, so signs are shared between servers: the same sign sent to two
 * servers counts as one request.
 */
#include "gamecenter/ProtoServer.h"

#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Device.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/JsonText.h"
#include "gamecenter/ProtoCheckValid.h"

namespace dh {

// The servers, the signs in flight and the request time-out of one engine.
struct ProtoServer::Cache {
    // Held by pointer, so the address Create returns stays the same as the map grows; the map owns
    // the servers.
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
    // The first call with sign "5_2" stores 1; a second one before the answer finds that 1 and
    // returns, running none of its callbacks. This comes after the empty-address check, so a
    // request refused there leaves no sign behind.
    if (!request->Sign.empty()) {
        auto [it, inserted] = callCount().try_emplace(request->Sign, 1);
        if (!inserted && it->second > 0) return;  // same request already in flight
    }
    std::string url = server_ + request->Route;
    LogUtility::LogWarningFormat("[Call({0})]{1}", url, request->ToString());
    // Send takes both by value: the coroutine frame then keeps them alive across the wait. The log
    // line above must come first, as they are moved from here.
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

    // Cleared before any callback runs, on success and failure alike, so a callback may send the
    // same request again.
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
    // A body that failed to parse reads ret as 0 and grants nothing, yet the handler below still
    // runs. Items are added before it, so it sees the updated store.
    if (parse.GetInt("ret") == 200 && ProtoCheckValid::IsDataValid(request.Sign, parse)) {
        GameItemMgr& items = GameItemMgr::Instance();
        items.MakeNetCaches();
        items.AddItems(parse.GetArray("gameitems"));
    }
    request.OnResponse(request, parse);
    // Taken after the handler, so the logged time includes the handler's own work.
    float now = static_cast<float>(engine::Engine::Current().GetTime().realtimeSinceStartup);
    LogUtility::LogWarningFormat("Callback_{0}:UseTime:{1}", request.Sign, now - request.StartTime);
}

}  // namespace dh
