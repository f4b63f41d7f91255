/*
 * Both methods look a kind up with find, so asking about or firing an unregistered kind adds no
 * map entry, unlike Listeners.
 */
#include "engine/ui/EventTrigger.h"

namespace dh::engine {

bool EventTrigger::HasListeners(UiEventKind kind) const {
    const auto it = triggers_.find(kind);
    return it != triggers_.end() && it->second.HasListeners();
}

void EventTrigger::Fire(UiEventKind kind, PointerEventData& data) {
    const auto it = triggers_.find(kind);
    if (it == triggers_.end()) return;
    const Entry listeners = it->second;  // a listener may change the triggers
    listeners.Invoke(data);
}

}  // namespace dh::engine
