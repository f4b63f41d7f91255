#pragma once
// The game-center facade: server list, the current game server, request signs and key, and
// the answer helpers the handlers share.
#include <map>
#include <memory>
#include <string>

#include "gamecenter/ProtoIds.h"
#include "gamecenter/ProtoLogin.h"
#include "gamecenter/ProtoServer.h"

namespace dh {

class Proto {
  public:
    // One per engine (one of its services), like the server list and the cached servers.
    static Proto& Instance();

    ProtoLogin& Login() { return *Login_; }

    // "Server_" + name → base URL ending in "/".
    static std::map<std::string, std::string>& mServerList();

    // The "Server_test" entry when present and non-empty, else "Server_game", else "".
    static std::string GameServer();
    static ProtoServer* SocialProto() { return ProtoServer::Create(GameServer()); }
    // The logged-in open id while the session is valid, else the device id.
    std::string GetOpenId();
    static std::string GetDeviceId();
    static std::string GetProtoSign(int32_t id, int32_t func) { return dh::GetProtoSign(id, func); }
    // Runs OnSuccess or OnFailed (when the request and that callback exist).
    static void HandleResponse(const ProtoRequest* request, bool isSuccess);
    // A hook kept for the scripts; does nothing.
    static void HandleResponseCode(int32_t, const ProtoRequest*, const ProtoResponseParse*) {}
    // Replaces the server list from the answer's "ip" object; any other "ip" leaves it.
    static void GetServers(const ProtoResponseParse& parse);
    // Base64 (URL-safe "+"→"-", "/"→"_") AES of {"device":…,"openId":…,"session":…}.
    // The encryption has no random part: the last key is kept while its text is unchanged.
    std::string GetCryptKey();
    // AES text encoding of `text` with "+"→"-" and "/"→"_".
    static std::string UrlSafeAES(std::string_view text);

  private:
    Proto();
    std::unique_ptr<ProtoLogin> Login_;
    std::map<std::string, std::string> serverList_;
    std::string cryptKeyText_, cryptKey_;  // the last key and the text it encrypts
};

}  // namespace dh
