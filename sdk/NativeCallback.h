#pragma once
// The proxy the SDK's Java side calls with each message text: it implements the SDK's Java
// callback interface (its name and method are settings, see docs/settings.md) and passes the
// text to NativeCallbackUtils::onMessageCallback. Called on whatever thread Java uses.
#include <string>

#include "engine/platform/JavaInterop.h"

namespace dh {

class NativeCallback : public engine::JavaProxy {
  public:
    NativeCallback();
    engine::JavaValue Invoke(const std::string& method, const engine::JavaArgs& args) override;

  private:
    std::string method_;  // read from the settings once, on the thread that made the proxy
};

}  // namespace dh
