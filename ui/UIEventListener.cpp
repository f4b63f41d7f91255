/*
 * Passes an object's pointer and selection events on to the callbacks assigned for them, testing
 * each first because calling an empty std::function throws. Click, down and up also invoke
 * UiEvents, after the plain callbacks; the other events have a plain callback only.
 */
#include "ui/UIEventListener.h"

#include "engine/core/GameObject.h"

namespace dh {

// Repeated calls for one object give the same component, so its users share the plain callbacks
// and assigning one replaces the earlier one.
UIEventListener* UIEventListener::Get(engine::GameObject& go) {
    if (auto* listener = go.GetComponent<UIEventListener>()) return listener;
    return go.AddComponent<UIEventListener>();
}

void UIEventListener::OnPointerClick(engine::PointerEventData&) {
    if (onClick) onClick(Self());
    clickEvent.Invoke(Self());
}

// A press is reported both as a down and as a press with true; OnPointerUp sends the matching
// false.
void UIEventListener::OnPointerDown(engine::PointerEventData&) {
    if (onDown) onDown(Self());
    if (onPress) onPress(Self(), true);
    pressEvent.Invoke(Self(), true);
    downEvent.Invoke(Self());
}

void UIEventListener::OnPointerUp(engine::PointerEventData&) {
    if (onUp) onUp(Self());
    if (onPress) onPress(Self(), false);
    pressEvent.Invoke(Self(), false);
    upEvent.Invoke(Self());
}

void UIEventListener::OnPointerEnter(engine::PointerEventData&) {
    if (onEnter) onEnter(Self());
}

void UIEventListener::OnPointerExit(engine::PointerEventData&) {
    if (onExit) onExit(Self());
}

void UIEventListener::OnSelect(engine::PointerEventData&) {
    if (onSelect) onSelect(Self());
}

void UIEventListener::OnUpdateSelected(engine::PointerEventData&) {
    if (onUpdateSelected) onUpdateSelected(Self());
}

void UIEventListener::OnBeginDrag(engine::PointerEventData& data) {
    if (onBeginDrag) onBeginDrag(data);
}

void UIEventListener::OnDrag(engine::PointerEventData& data) {
    if (onDrag) onDrag(data);
}

void UIEventListener::OnEndDrag(engine::PointerEventData& data) {
    if (onEndDrag) onEndDrag(data);
}

}  // namespace dh
