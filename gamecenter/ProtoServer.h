#pragma once
// The sender of game-center requests to one base URL. Requests with a sign are deduplicated
// while in flight; answers are parsed into the server's shared `parse`, their items granted
// to the item store, and handed to the request's answer handler.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "gamecenter/ProtoRequest.h"
#include "gamecenter/ProtoResponseParse.h"

namespace dh {

class ProtoServer {
  public:
    static inline const std::string Server_Game = "game";
    static inline const std::string Server_Test = "test";

    // The cached server for exactly this text, created on first use.
    static ProtoServer* Create(const std::string& server);

    const std::string& Server() const { return server_; }
    void Call(ProtoRequestPtr request);

    // Shared by every answer to this server; read what you need during the handler.
    ProtoResponseParse parse;

    // Request sign → outstanding requests.
    static std::map<std::string, int>& callCount();

    // Real seconds a request may take before it fails as a connection error. The servers, the
    // signs and this time-out belong to the current engine; a new one starts on the default.
    static constexpr float DefaultRequestTimeout = 5;
    static float RequestTimeout();
    static void SetRequestTimeout(float seconds);

  private:
    struct Cache;
    static Cache& TheCache();
    explicit ProtoServer(std::string server) : server_(std::move(server)) {}
    engine::Routine Send(ProtoRequestPtr request, std::string url);
    void Answer(ProtoRequest& request, const std::string& url, const std::string& body);
    static std::map<std::string, std::unique_ptr<ProtoServer>>& cachedServer();

    std::string server_;
};

}  // namespace dh
