/*
 * Connects the SDK's Java messages to one native callback. Register runs the one-time setup, which
 * hands a proxy to Java, and then stores the callback. Messages come back through the proxy to
 * Deliver. The callback slot is shared between threads, so it is read and replaced under one
 * mutex.
 */
#include "sdk/NativeCallbackUtils.h"

#include <atomic>
#include <mutex>

#include "core/LogUtility.h"
#include "core/Settings.h"
#include "sdk/NativeCallback.h"

namespace dh {

namespace {

std::mutex& CallbackMutex() {
    static std::mutex mutex;
    return mutex;
}

NativeCallbackUtils::MessageCallback& CallbackSlot() {
    static NativeCallbackUtils::MessageCallback slot;
    return slot;
}

}  // namespace

std::string NativeCallbackUtils::CallbackInterface() {
    return Settings::Instance().GetString("sdkJavaCallbackInterface",
                                          "com.tessel.sdk.IMessageCallback");
}

std::string NativeCallbackUtils::CallbackMethod() {
    return Settings::Instance().GetString("sdkJavaCallbackMethod", "onMessage");
}

std::string NativeCallbackUtils::RegisterMethod() {
    return Settings::Instance().GetString("sdkJavaRegisterMethod", "setMessageCallback");
}

void NativeCallbackUtils::Register(MessageCallback callback) {
    Init();
    SetOnMessageCallback(std::move(callback));
}

void NativeCallbackUtils::Init() {
    static std::once_flag once;
    // Concurrent callers wait here until the setup has ended. A failure is logged but still counts
    // as done, so it is not tried again.
    std::call_once(once, [] {
        std::string error;
        jo = engine::JavaClasses::New(MessageUtilsClass, {}, error);
        ucallback = std::make_shared<NativeCallback>();
        engine::JavaValue ignored;
        if (!jo || !engine::JavaClasses::CallStatic(MessageUtilsClass, RegisterMethod(),
                                                    {ucallback}, ignored, error))
            LogUtility::LogError("NativeCallbackUtils.Init: ", error);
    });
}

NativeCallbackUtils::MessageCallback NativeCallbackUtils::onMessageCallback() {
    std::lock_guard lock(CallbackMutex());
    return CallbackSlot();
}

void NativeCallbackUtils::SetOnMessageCallback(MessageCallback callback) {
    std::lock_guard lock(CallbackMutex());
    CallbackSlot() = std::move(callback);
}

void NativeCallbackUtils::Deliver(const std::string& message) {
    // The callback is copied under the lock and run after its release, so it may itself call
    // SetOnMessageCallback without deadlock.
    if (MessageCallback callback = onMessageCallback()) callback(message);
}

}  // namespace dh
