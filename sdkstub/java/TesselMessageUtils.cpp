/*
 * Defines a Java class whose static methods share one slot: one stores the game's callback proxy,
 * the other hands posted texts to it. The lambdas own the slot jointly, so it lives as long as
 * they do. Texts posted before a proxy is stored are dropped, not queued.
 */
#include "sdkstub/java/TesselMessageUtils.h"

#include <memory>
#include <mutex>

#include "sdk/NativeCallbackUtils.h"

namespace dh::sdkstub {

namespace {

struct ProxySlot {
    std::mutex mutex;
    std::shared_ptr<engine::JavaProxy> proxy;
};

}  // namespace

void TesselMessageUtils::Register() {
    static std::once_flag once;
    std::call_once(once, RegisterClass);
}

void TesselMessageUtils::RegisterClass() {
    auto slot = std::make_shared<ProxySlot>();
    engine::JavaClasses::ClassDefinition definition;
    definition.construct = [](const engine::JavaArgs&) {
        return std::make_shared<engine::JavaObject>(NativeCallbackUtils::MessageUtilsClass,
                                                    std::map<std::string, engine::JavaMethod>{});
    };
    definition.statics[NativeCallbackUtils::RegisterMethod()] =
        [slot](const engine::JavaArgs& args) {
            std::lock_guard lock(slot->mutex);
            // Missing or wrongly typed arguments leave the earlier proxy in place.
            if (!args.empty())
                if (auto* proxy = std::get_if<std::shared_ptr<engine::JavaProxy>>(&args[0]))
                    slot->proxy = *proxy;
            return engine::JavaValue{};
        };
    definition.statics["postMessage"] =
        [slot, method = NativeCallbackUtils::CallbackMethod()](const engine::JavaArgs& args) {
            std::shared_ptr<engine::JavaProxy> proxy;
            {
                // Copied under the lock but invoked outside it, so a callback can register a new
                // proxy without deadlock.
                std::lock_guard lock(slot->mutex);
                proxy = slot->proxy;
            }
            if (proxy && !args.empty()) proxy->Invoke(method, {args[0]});
            return engine::JavaValue{};
        };
    engine::JavaClasses::Register(NativeCallbackUtils::MessageUtilsClass, std::move(definition));
}

}  // namespace dh::sdkstub
