#pragma once
// The stand-in platform SDK behind the exported TesselSDK_native… entry points: it answers
// through the listener the game registered ("what=…&code=…&msg=…" messages sent to the
// holder object), signs logins with the shared key, pays through the development game
// center's SDK payment route, posts immediate messages through the Java route from a thread of
// its own, and appends analytics events to a file. Its behaviour is steered by settings read
// through the host on every call (see docs/settings.md).
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/TesselSDKHost.h"

namespace dh::sdkstub {

class StubSdk {
  public:
    static StubSdk& Instance();
    ~StubSdk();

    void AttachHost(const TesselSDKHost* host) { host_ = host; }
    void Register(const std::string& object, const std::string& method);
    void Init();
    void Login();
    void SwitchUser();
    bool IsLogined() const { return loggedIn_; }
    const char* GetUserInfo() const { return userInfo_.c_str(); }
    void SetRole(const std::string& roleId) { roleId_ = roleId; }
    void Pay(const std::string& productId, const std::string& productName, int price,
             const std::string& extra);
    void OnEvent(const std::string& gameId, const std::string& eventType,
                 const std::string& eventData, int policy, bool collect);
    // Posts the text through the Java route from a thread of the library's own.
    void PostImmediate(const std::string& text);

  private:
    std::string Setting(const char* key) const;
    // Sends "what=…&code=…&msg=…" to the listener, unless the failure mode says otherwise.
    void Answer(int what, int code, const std::string& msg);
    void Background(std::function<void()> work);
    struct PaymentCall {
        std::string roleId, shopId, gameCenterUrl, sharedKey;
    };
    // The failure mode read by the caller (threads of the library read no settings).
    void Send(const std::string& failure, int what, int code, const std::string& msg);
    std::string PayAtGameCenter(const PaymentCall& call, std::string& error) const;

    const TesselSDKHost* host_ = nullptr;
    std::string object_, method_;
    bool loggedIn_ = false;
    std::string userInfo_;
    std::string roleId_;
    int transactions_ = 0;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace dh::sdkstub
