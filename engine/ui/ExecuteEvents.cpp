/*
 * Routes a UI event to components by testing each one against the handler interface of the event's
 * kind. One switch serves both probing and delivery: with null data it only reports whether the
 * component implements the interface, and with data it also calls the method. Lookups climb from
 * an object through its parents to the first one with a usable handler, and delivery then goes to
 * that object alone.
 */
#include "engine/ui/ExecuteEvents.h"

namespace dh::engine {
namespace {

// Calls the handler of `kind` on `c`; false when `c` does not handle it.
bool Dispatch(Component& c, PointerEventData* data, UiEventKind kind) {
    // Generic in both arguments because each kind pairs a different interface with its own method;
    // `handler` is null when the cast finds no such interface.
    auto call = [&](auto* handler, auto method) {
        if (!handler) return false;
        if (data) (handler->*method)(*data);
        return true;
    };
    switch (kind) {
        case UiEventKind::PointerDown:
            return call(dynamic_cast<IPointerDownHandler*>(&c),
                        &IPointerDownHandler::OnPointerDown);
        case UiEventKind::PointerUp:
            return call(dynamic_cast<IPointerUpHandler*>(&c), &IPointerUpHandler::OnPointerUp);
        case UiEventKind::PointerClick:
            return call(dynamic_cast<IPointerClickHandler*>(&c),
                        &IPointerClickHandler::OnPointerClick);
        case UiEventKind::PointerEnter:
            return call(dynamic_cast<IPointerEnterHandler*>(&c),
                        &IPointerEnterHandler::OnPointerEnter);
        case UiEventKind::PointerExit:
            return call(dynamic_cast<IPointerExitHandler*>(&c),
                        &IPointerExitHandler::OnPointerExit);
        case UiEventKind::BeginDrag:
            return call(dynamic_cast<IBeginDragHandler*>(&c), &IBeginDragHandler::OnBeginDrag);
        case UiEventKind::Drag:
            return call(dynamic_cast<IDragHandler*>(&c), &IDragHandler::OnDrag);
        case UiEventKind::EndDrag:
            return call(dynamic_cast<IEndDragHandler*>(&c), &IEndDragHandler::OnEndDrag);
        case UiEventKind::Select:
            return call(dynamic_cast<ISelectHandler*>(&c), &ISelectHandler::OnSelect);
        case UiEventKind::Deselect:
            return call(dynamic_cast<IDeselectHandler*>(&c), &IDeselectHandler::OnDeselect);
        case UiEventKind::UpdateSelected:
            return call(dynamic_cast<IUpdateSelectedHandler*>(&c),
                        &IUpdateSelectedHandler::OnUpdateSelected);
        case UiEventKind::Submit:
            return call(dynamic_cast<ISubmitHandler*>(&c), &ISubmitHandler::OnSubmit);
        case UiEventKind::Cancel:
            return call(dynamic_cast<ICancelHandler*>(&c), &ICancelHandler::OnCancel);
    }
    // Reached for a value that no case lists, which counts as not handled.
    return false;
}

}  // namespace

// Components that are disabled or being destroyed do not count, so the climb in GetEventHandler
// passes over an object whose handlers are all off.
bool ExecuteEvents::CanHandle(const GameObject& go, UiEventKind kind) {
    for (const auto& c : go.Components())
        if (!c->IsDestroying() && c->IsActiveAndEnabled() && Dispatch(*c, nullptr, kind))
            return true;
    return false;
}

bool ExecuteEvents::Execute(GameObject* go, PointerEventData& data, UiEventKind kind) {
    if (!go) return false;
    // The handlers are those enabled when the event arrives: collected first, since a handler
    // may add or remove components, and each still hears it when an earlier one deactivated
    // the object (a button that closes its dialog still sounds its click).
    std::vector<Ref<Component>> handlers;
    for (const auto& c : go->Components())
        if (!c->IsDestroying() && c->IsActiveAndEnabled() && Dispatch(*c, nullptr, kind))
            handlers.emplace_back(c.get());
    // Tested again at each step, since an earlier handler may have destroyed this component.
    for (const auto& h : handlers)
        if (h && !h->IsDestroying()) Dispatch(*h, &data, kind);
    // Tells whether handlers were found on arrival, so it stays true even if some were destroyed
    // before their turn.
    return !handlers.empty();
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* go, UiEventKind kind) {
    // For a label inside a button where only the button handles PointerClick, the label fails the
    // test and its parent, the button, is returned. A null `go` skips the loop and gives null.
    for (Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->Parent())
        if (CanHandle(t->GetGameObject(), kind)) return &t->GetGameObject();
    return nullptr;
}

GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* go, PointerEventData& data,
                                            UiEventKind kind) {
    GameObject* handler = GetEventHandler(go, kind);
    // The target is settled before the event runs, so the caller gets the object that took it even
    // if a handler has since deactivated that object.
    if (handler) Execute(handler, data, kind);
    return handler;
}

bool ExecuteEvents::HandlesAnyPointerEvent(const GameObject& go) {
    // Selection, submit and cancel kinds are left out: an object that handles only those gives
    // false.
    for (auto kind : {UiEventKind::PointerDown, UiEventKind::PointerUp, UiEventKind::PointerClick,
                      UiEventKind::PointerEnter, UiEventKind::PointerExit, UiEventKind::BeginDrag,
                      UiEventKind::Drag, UiEventKind::EndDrag})
        if (CanHandle(go, kind)) return true;
    return false;
}

}  // namespace dh::engine
