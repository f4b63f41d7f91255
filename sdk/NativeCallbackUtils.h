#pragma once
// The Java route of the SDK's messages: the SDK's Java message-utility object, the proxy
// handed to it, and the callback that receives each message text (on a Java thread).
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/JavaInterop.h"

namespace dh {

class NativeCallbackUtils {
  public:
    using MessageCallback = std::function<void(const std::string&)>;

    static inline const std::string MessageUtilsClass = "com.tessel.sdk.MessageUtils";

    // Init (once), then stores the callback as onMessageCallback.
    static void Register(MessageCallback callback);
    // Creates the message-utility object and the proxy, and hands the proxy to the utility's
    // static callback registration. Runs once per process; a missing Java class is logged.
    static void Init();
    // Runs onMessageCallback (when set) with the text; any thread.
    static void Deliver(const std::string& message);

    // Settings: the Java callback interface, its method and the registration method.
    static std::string CallbackInterface();
    static std::string CallbackMethod();
    static std::string RegisterMethod();

    static inline std::shared_ptr<engine::JavaObject> jo;
    static inline std::shared_ptr<engine::JavaProxy> ucallback;
    static MessageCallback onMessageCallback();
    static void SetOnMessageCallback(MessageCallback callback);
    // A second slot of the same type; nothing fills it.
    static inline MessageCallback onRuvoroMessageCallback;
};

}  // namespace dh
