/*
 * Tracks wired and Bluetooth headphone flags from platform messages, asking the Java helper only
 * when a wired message arrives.
 */
#include "audio/HeadPhoneDetect.h"

#include <string>
#include <variant>

#include "core/LogUtility.h"

namespace dh {

void HeadPhoneDetect::Start() {
    std::string error;
    // The error text is discarded; a null `javaClass` is the only sign of failure that later code
    // tests.
    javaClass = engine::JavaClasses::New(JavaClassName, {}, error);
}

bool HeadPhoneDetect::IsBluetoothHeadsetConnected() const {
    if (!javaClass) return false;
    engine::JavaValue result;
    std::string error;
    if (!javaClass->Call("isBluetoothHeadsetConnected", {}, result, error)) return false;
    // `get_if` gives null when the helper answers with something other than a bool, which then
    // counts as not connected.
    const bool* connected = std::get_if<bool>(&result);
    return connected && *connected;
}

bool HeadPhoneDetect::OnMessage(std::string_view method, std::string_view /*argument*/) {
    if (method == "OnWiredHeadPhoneConnected" || method == "OnWiredHeadPhoneDisConnected") {
        bWiredHeadPhone = method == "OnWiredHeadPhoneConnected";
        // A wired message says nothing about Bluetooth, so that flag is refreshed by a query.
        bBTHeadPhone = IsBluetoothHeadsetConnected();
    } else if (method == "OnBTHeadPhoneConnected" || method == "OnBTHeadPhoneDisConnected") {
        bBTHeadPhone = method == "OnBTHeadPhoneConnected";
    } else {
        // Unknown messages change no flag and log nothing.
        return false;
    }
    LogState();
    return true;
}

void HeadPhoneDetect::LogState() const {
    auto text = [](bool on) { return on ? "True" : "False"; };
    LogUtility::LogError("Wired HeadPhone : ", text(bWiredHeadPhone));
    LogUtility::LogError("BlueTooth HeadPhone : ", text(bBTHeadPhone));
}

}  // namespace dh
