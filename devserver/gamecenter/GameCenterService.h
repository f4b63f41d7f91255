#pragma once
// The local game-center service: the JSON envelope {"Cmd":…,"Data":{…}} posted to "<base>user",
// answered with {"ret":…} and the command's members. Every call is authenticated by its
// request key (device, open id and session); a device login's account is bound to its device;
// prices and goods come from the served shop and item tables, never from the client.
// Accounts, sessions, items and orders live in SQLite.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/gamecenter/GameCenterStore.h"

namespace dh::devserver {

class Router;

// What a shop entry costs and gives, from the shop table.
struct ShopOffer {
    int32_t candyPrice = 0;        // candy per unit; 0 or less: not sold for candy
    std::vector<ItemGrant> goods;  // per unit bought
};

struct GameCenterOptions {
    std::filesystem::path database;  // the SQLite file (created when missing)
    std::string baseRoute = "/";     // the service answers "<baseRoute>user"
    // Shop entries by id; the served content's tables unless set (tests).
    std::function<std::optional<ShopOffer>(int32_t shopId)> findOffer;
    std::vector<ItemGrant> initialItems;  // a new account's items (e.g. starting candy)
    // The game-center cipher key the request keys are decoded with: the release or the test key
    // the clients it serves encrypt with, never the process's own mode. Required.
    std::string cipherKey;
    // Key of the SDK stand-in's login signature (setting "sdkSharedKey").
    std::string sdkSharedKey;
    // Unix seconds; the system clock unless set.
    std::function<int64_t()> clock;
};

class GameCenterService : public std::enable_shared_from_this<GameCenterService> {
  public:
    using Json = nlohmann::ordered_json;

    explicit GameCenterService(GameCenterOptions options);
    // Opens the store; false (with `error`) when it cannot be opened or no cipher key is set.
    bool Open(std::string& error);
    // Bodies of both routes above this are refused (413).
    static constexpr size_t kBodyLimit = 64 * 1024;
    // Envelopes nested deeper than this are refused as malformed.
    static constexpr int kMaxNesting = 32;

    // Adds the routes "<base>user" and "<base>sdk/pay" (the SDK stand-in's payment side) under
    // the options' base route, or under `baseRoute` (one service may answer under several); the
    // routes keep the service alive. The service must be owned by a shared_ptr.
    void Mount(Router& router);
    void Mount(Router& router, const std::string& baseRoute);

    // One call: the envelope text, the request's device cookie and the service's base URL
    // (for the server list). Returns the answer text.
    std::string Handle(const std::string& body, const std::string& cookieDevice,
                       const std::string& baseUrl);
    // One payment of the SDK stand-in: {"uid":N,"shopId":N,"sign":S} with, optionally,
    // "transaction":"T"; S is the HMAC of "uid=N&shopId=N" (then "&transaction=T") under the
    // shared key. Records a paid order and answers {"ret":200,"order_id":…,"shopId":N}; a
    // transaction paid before answers its first order again.
    std::string Pay(const std::string& body);

    GameCenterStore& Store() { return store_; }
    // The signature the SDK stand-in gives a login entity: lower-case hex HMAC-SHA256 under the
    // shared key of the entity's exact text, as the client sends it on.
    static std::string SignLoginEntity(std::string_view entityText, const std::string& key);
    // The form signature of an object: the HMAC of "k1=v1&k2=v2…" over its members in order
    // (values as text); payments are signed so.
    static std::string SignEntity(const Json& entity, const std::string& key);

  private:
    struct Caller {
        int64_t uid = 0;
        std::string openId, session, device;
    };
    using Answer = Json;

    Answer LoginGameCenter(const Json& data, const std::string& device, const std::string& baseUrl);
    Answer LoginSDK(const Json& data, std::string_view body, const std::string& device,
                    const std::string& baseUrl);
    Answer CheckSession(const Caller& caller);
    Answer CheckOrdId(const Caller& caller, const Json& data);
    Answer BuyItemFormShop(const Caller& caller, const Json& data);
    Answer GetRewardCode(const Caller& caller, const Json& data);
    // The request key decoded and checked against the cookie and the stored session.
    bool Authenticate(const Json& data, const std::string& device, Caller& caller);
    Answer LoginAnswer(int64_t uid, const std::string& openId, const std::string& session,
                       const std::string& baseUrl);
    void AddBase(Answer& answer, int64_t uid, const std::string& session);
    int64_t Now() const;

    GameCenterOptions options_;
    GameCenterStore store_;
};

// Opens the service and mounts it; false (with `error`) when its database cannot be opened.
// The service lives as long as the server (it is owned by the returned pointer).
std::shared_ptr<GameCenterService> MountGameCenter(Router& router, const GameCenterOptions& options,
                                                   std::string& error);

// The text of a request key: AES under `cipherKey`, Base64 with "+"→"-" and "/"→"_".
std::optional<std::string> DecodeRequestKey(const std::string& key, const std::string& cipherKey);

}  // namespace dh::devserver
