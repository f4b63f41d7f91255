/*
 * Filters calls from Java: only the configured method with at least one argument is forwarded, and
 * every call returns an empty value.
 */
#include "sdk/NativeCallback.h"

#include "sdk/NativeCallbackUtils.h"

namespace dh {

NativeCallback::NativeCallback()
    : JavaProxy(NativeCallbackUtils::CallbackInterface()),
      method_(NativeCallbackUtils::CallbackMethod()) {}

engine::JavaValue NativeCallback::Invoke(const std::string& method, const engine::JavaArgs& args) {
    if (method == method_ && !args.empty()) NativeCallbackUtils::Deliver(engine::JavaText(args[0]));
    return {};
}

}  // namespace dh
