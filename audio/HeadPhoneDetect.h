#pragma once
// A diagnostic of headphones on Android: at start it creates the platform's Java helper
// "com.Quen.AndroidTest.MainActivity"; the platform then sends it the messages
// OnWiredHeadPhoneConnected / OnWiredHeadPhoneDisConnected (wired on or off, Bluetooth asked
// of the helper) and OnBTHeadPhoneConnected / OnBTHeadPhoneDisConnected (Bluetooth on or off);
// after each it logs both flags at error level. It changes no sound. Without the helper (a
// build without that Java class) the Bluetooth question answers false.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/platform/JavaInterop.h"

namespace dh {

class HeadPhoneDetect : public engine::Component {
  public:
    static constexpr const char* JavaClassName = "com.Quen.AndroidTest.MainActivity";

    bool bWiredHeadPhone = false;
    bool bBTHeadPhone = false;
    std::shared_ptr<engine::JavaObject> javaClass;

  protected:
    void Start() override;
    bool OnMessage(std::string_view method, std::string_view argument) override;

  private:
    bool IsBluetoothHeadsetConnected() const;
    void LogState() const;
};

}  // namespace dh
