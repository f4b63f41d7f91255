#include "core/Signal.h"

namespace dh {

void BaseSignal::Dispatch(const std::vector<std::any>& args) {
    auto regular = BaseListener.Snapshot();
    for (const UntypedHandler& h : *regular) h(*this, args);
    auto once = BaseOnceListener.Snapshot();
    for (const UntypedHandler& h : *once) h(*this, args);
    BaseOnceListener.Reset();
}

std::unordered_map<std::type_index, std::unique_ptr<BaseSignal>>& SignalFactory::Cache() {
    static std::unordered_map<std::type_index, std::unique_ptr<BaseSignal>> cache;
    return cache;
}

}  // namespace dh
