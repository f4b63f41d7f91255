/*
 * Runs the untyped handlers of a signal and finds the signal cache of the current engine.
 */
#include "core/Signal.h"

#include "engine/core/Services.h"

namespace dh {

void BaseSignal::Dispatch(const std::vector<std::any>& args) {
    auto regular = BaseListener.Snapshot();
    for (const UntypedHandler& h : *regular) h(*this, args);
    // Taken only now, so a once-handler added by a regular handler still runs in this dispatch.
    auto once = BaseOnceListener.Snapshot();
    for (const UntypedHandler& h : *once) h(*this, args);
    BaseOnceListener.Reset();
}

SignalFactory::Signals& SignalFactory::Cache() {
    struct Held {
        Signals signals;
    };
    return engine::Services::Current().Get<Held>().signals;
}

}  // namespace dh
