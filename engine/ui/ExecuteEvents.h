#pragma once
// Delivers one event kind to the handlers of an object (its active, enabled components that
// implement the kind's interface).
#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace dh::engine {

class ExecuteEvents {
  public:
    // True when `go` has a handler of the kind; every handler on it is called.
    static bool Execute(GameObject* go, PointerEventData& data, UiEventKind kind);
    // The first of `go` and its ancestors that handles the kind, which then gets it; or null.
    static GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, UiEventKind kind);
    // The first of `go` and its ancestors that handles the kind, or null.
    static GameObject* GetEventHandler(GameObject* go, UiEventKind kind);
    static bool CanHandle(const GameObject& go, UiEventKind kind);
    // Whether the object handles any pointer or drag event.
    static bool HandlesAnyPointerEvent(const GameObject& go);
};

}  // namespace dh::engine
