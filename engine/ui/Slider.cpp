/*
 * Keeps a value within a range and mirrors it in the layout of a fill and a handle. Pointer input
 * becomes a fraction of the track, then a value through SetNormalizedValue and SetValue, where it
 * is limited, optionally rounded, drawn and announced. Setters that affect the value or its look
 * end in UpdateVisuals, so the rectangles follow without a per-frame update.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace dh::engine {

void Slider::SetRange(float minValue, float maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    // Fits the value to the new limits, which may notify: 8 becomes 5 when the range shrinks to
    // 0..5.
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    SetValue(value_);
}

void Slider::SetDirection(Direction direction) {
    direction_ = direction;
    UpdateVisuals();
}

float Slider::Clamped(float value) const {
    // The range may run backwards, and std::clamp needs its bounds in order.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    value = std::clamp(value, lo, hi);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    const float v = Clamped(value);
    if (v == value_) {
        // An unchanged value can still need redrawing: 5 moves from one half to one quarter when
        // the range grows from 0..10 to 0..20.
        UpdateVisuals();
        return;
    }
    SetValueWithoutNotify(v);
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamped(value);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero for an empty range.
    if (maxValue_ == minValue_) return 0;
    // Also holds for a reversed range: 8 in 10..0 gives -2 / -10 = 0.2.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue_ + (maxValue_ - minValue_) * normalized);
}

namespace {
RectTransform* RectOf(const Ref<GameObject>& go) {
    return go ? dynamic_cast<RectTransform*>(&go->GetTransform()) : nullptr;
}
}  // namespace

RectTransform* Slider::FillRect() const {
    return RectOf(fill_);
}
RectTransform* Slider::HandleRect() const {
    return RectOf(handle_);
}

void Slider::SetFillRect(RectTransform* rect) {
    fill_ = rect ? &rect->GetGameObject() : nullptr;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handle_ = rect ? &rect->GetGameObject() : nullptr;
    UpdateVisuals();
}

// The fill spans from the start of the track to the value; the handle sits at the value.
void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const int axis = Axis();
    if (RectTransform* fill = FillRect()) {
        // Only the slider's axis changes; the other keeps its full 0..1 span. At n = 0.25 the fill
        // covers 0..0.25, or 0.75..1 when reversed.
        glm::vec2 lo(0), hi(1);
        if (Reversed()) {
            lo[axis] = 1 - n;
        } else {
            hi[axis] = n;
        }
        fill->SetLayout(lo, hi, fill->SizeDelta(), fill->AnchoredPosition());
    }
    if (RectTransform* handle = HandleRect()) {
        glm::vec2 lo(0), hi(1);
        lo[axis] = hi[axis] = Reversed() ? 1 - n : n;
        handle->SetLayout(lo, hi, handle->SizeDelta(), handle->AnchoredPosition());
    }
}

// Measures against the parent of the handle, else of the fill, else the slider itself, since the
// visuals are laid out as fractions of that parent.
void Slider::SetFromPointer(glm::vec2 screen) {
    const RectTransform* handle = HandleRect();
    const RectTransform* fill = FillRect();
    const Transform* track = &GetTransform();
    if (handle && handle->Parent()) {
        track = handle->Parent();
    } else if (fill && fill->Parent()) {
        track = fill->Parent();
    }
    const auto* rect = dynamic_cast<const RectTransform*>(track);
    if (!rect) return;
    const auto corners = rect->GetWorldCorners();
    const int axis = Axis();
    const float lo = corners[0][axis], hi = corners[2][axis];
    // A track without length gives no fraction, so the value stays.
    if (hi <= lo) return;
    // On a track from 100 to 300, a pointer at 150 gives 0.25, or 0.75 reversed. In a range of
    // 0..10 the former is 2.5, rounded to 3 for whole numbers.
    const float n = std::clamp((screen[axis] - lo) / (hi - lo), 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    // The base records the press for the tint; the value then jumps to the pointer without waiting
    // for a drag.
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    // Checked on each drag event, so a slider made non-interactable mid-drag stops following.
    if (IsInteractable()) SetFromPointer(data.position);
}

}  // namespace dh::engine
