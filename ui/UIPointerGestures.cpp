/*
 * Derives double clicks, long hovers and long presses from a stored start time, compared on the
 * next press or each frame in Update. A flag limits each long notification to one per hover or
 * press.
 */
#include "ui/UIPointerGestures.h"

#include "engine/ui/EventSystem.h"

namespace dh {

void UIPointerDoubleClick::OnPointerDown(engine::PointerEventData& data) {
    const auto now = static_cast<float>(RealTime());
    if (now - firstClicked < Interval)
        onClick.Invoke(data);
    else
        firstClicked = now;
}

std::vector<engine::GameObject*> UIPointerDrag::GetPointerClickRaycastObjs(
    const engine::PointerEventData* eventData) {
    std::vector<engine::GameObject*> objects;
    if (!eventData) return objects;
    for (const engine::RaycastResult& hit : engine::EventSystem::RaycastAll(eventData->position))
        if (engine::GameObject* go = hit.gameObject.Get()) objects.push_back(go);
    return objects;
}

void UIPointerEnter::OnPointerEnter(engine::PointerEventData& data) {
    timePressStarted = static_cast<float>(GameTime());
    isEnter = true;
    longEnterTriggered = false;
    onPointerEnter.Invoke(data);
}

void UIPointerEnter::OnPointerExit(engine::PointerEventData& data) {
    isEnter = false;
    onPointerExit.Invoke(data);
}

void UIPointerEnter::Update() {
    // The comparison is strict: entering at 5.0 with a threshold of 1 fires in the first frame
    // after 6.0.
    if (isEnter && !longEnterTriggered && GameTime() - timePressStarted > durationThreshold) {
        longEnterTriggered = true;
        onLongEnter.Invoke();
    }
}

void UIPointerLongPress::OnPointerDown(engine::PointerEventData&) {
    timePressStarted = static_cast<float>(GameTime());
    isPointerDown = true;
    longPressTriggered = false;
}

void UIPointerLongPress::OnPointerUp(engine::PointerEventData&) {
    isPointerDown = false;
    onPointerUp.Invoke();
}

void UIPointerLongPress::OnPointerClick(engine::PointerEventData&) {
    // OnPointerUp leaves the flag set, so the click that follows a long press's release is still
    // suppressed; the next press resets it.
    if (!longPressTriggered) onClick.Invoke();
}

void UIPointerLongPress::Update() {
    if (isPointerDown && !longPressTriggered && GameTime() - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        onLongPress.Invoke();
    }
}

}  // namespace dh
