/*
 * Turns raw pointer callbacks into gestures. Press and enter callbacks store a start time and
 * clear a flag, Update compares the game clock with those times and fires each long event once,
 * and the release chooses between long-up and click from the flags left behind. Drag callbacks
 * fire their own event first, then pass the data on to the scroll view if one is set.
 * CheckClickBtn uses none of these flags and makes its own raycast.
 */
#include "ui/UIPointerHandler.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Input.h"

namespace dh {

void UIPointerHandler::Update() {
    const double now = GameTime();
    // The comparison is strict: with a threshold of 1, a press held exactly 1 second waits for a
    // later frame.
    if (isPointerDown && !longPressTriggered && !isDrag &&
        now - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        onLongPress.Invoke();
    }
    if (isEnter && !longEnterTriggered && now - enterTimeStarted > enterDurationThreshold) {
        longEnterTriggered = true;
        onLongEnter.Invoke();
    }
}

void UIPointerHandler::CheckClickBtn() {
    if (!CheckClickEmpty || !PointerWentDownThisFrame()) return;
    clickName.clear();
    for (const engine::RaycastResult& hit :
         engine::EventSystem::RaycastAll(engine::Input::MousePosition())) {
        engine::GameObject* go = hit.gameObject.Get();
        if (go && engine::ExecuteEvents::HandlesAnyPointerEvent(*go)) {
            clickName = go->Name();
            break;
        }
    }
    ClickEmpty.Invoke();
}

void UIPointerHandler::OnPointerDown(engine::PointerEventData&) {
    timePressStarted = static_cast<float>(GameTime());
    isPointerDown = true;
    longPressTriggered = false;
    onPointerDown.Invoke();
}

void UIPointerHandler::OnPointerUp(engine::PointerEventData& data) {
    isPointerDown = false;
    onPointerUp.Invoke();
    // OnPointerExit leaves this flag alone, so a long press released outside the object still ends
    // in onLongUp.
    if (longPressTriggered) {
        longPressTriggered = false;
        onLongUp.Invoke();
    } else if (!isDrag) {
        onClick.Invoke();
    }
    data.Reset();
}

void UIPointerHandler::OnBeginDrag(engine::PointerEventData& data) {
    onBeginDrag.Invoke();
    if (auto* s = scroll.Get()) s->OnBeginDrag(data);
}

void UIPointerHandler::OnDrag(engine::PointerEventData& data) {
    isDrag = true;
    onDrag.Invoke();
    if (auto* s = scroll.Get()) s->OnDrag(data);
}

void UIPointerHandler::OnEndDrag(engine::PointerEventData& data) {
    // OnPointerUp reads isDrag, so the end of a drag has to arrive after the release, or that
    // release would count as a click.
    isDrag = false;
    onEndDrag.Invoke();
    if (auto* s = scroll.Get()) s->OnEndDrag(data);
}

void UIPointerHandler::OnPointerEnter(engine::PointerEventData&) {
    enterTimeStarted = static_cast<float>(GameTime());
    isEnter = true;
    longEnterTriggered = false;
    onPointerEnter.Invoke();
}

void UIPointerHandler::OnPointerExit(engine::PointerEventData&) {
    isPointerDown = false;
    isEnter = false;
    onPointerExit.Invoke();
}

}  // namespace dh
