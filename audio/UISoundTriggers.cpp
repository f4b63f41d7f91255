/*
 * Turns pointer, value and click events of UI controls into named sound events. The Start methods
 * add listeners to the control or its event trigger, and each listener holds an engine::Ref to its
 * component and tests it first, so a call after the component is gone does nothing. Event lists go
 * through PostOnGlobal, while the pointer-enter sound calls PlaySound with the button's own
 * object. DropdownSound also keeps two flags between opening and closing to decide whether the
 * closing is heard.
 */
#include "audio/UISoundTriggers.h"

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace dh {
namespace {

void PostOnGlobal(const std::vector<std::string>& events) {
    AudioManager& manager = AudioManager::Instance();
    manager.PostEvents(manager.GlobalSoundObject, events);
}

}  // namespace

void ButtonSound::Start() {
    engine::GameObject& go = GetGameObject();
    auto* trigger = go.GetComponent<engine::EventTrigger>();
    // Leaving here costs only the pointer-enter sound: clicks arrive through OnPointerClick, which
    // does not depend on Start.
    if (!go.GetComponent<engine::Button>() || !trigger) return;
    trigger->Listeners(engine::UiEventKind::PointerEnter)
        .AddListener([self = engine::Ref<ButtonSound>(this)](engine::PointerEventData&) {
            if (!self || self->mouseinEvent.empty()) return;
            AudioManager& manager = AudioManager::Instance();
            // Before the manager is initialised the sound is dropped quietly, since PlaySound
            // would log a warning for each pointer entry.
            if (manager.isInited) manager.PlaySound(self->mouseinEvent, &self->GetGameObject());
        });
}

void ButtonSound::OnPointerClick(engine::PointerEventData&) {
    PostOnGlobal(audioEvents);
}

void DropdownSound::Start() {
    c = GetGameObject().GetComponent<engine::Dropdown>();
    if (!c) return;
    const engine::Ref<DropdownSound> self(this);
    c->onValueChanged.AddListener([self](int32_t) {
        if (self) self->PlayValueChangeSound();
    });
    auto* trigger = GetGameObject().GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = GetGameObject().AddComponent<engine::EventTrigger>();
    auto popup = [self](engine::PointerEventData&) {
        if (self) self->PlayPopupSound();
    };
    auto close = [self](engine::PointerEventData&) {
        if (self) self->PlayCloseSound();
    };
    trigger->Listeners(engine::UiEventKind::PointerClick).AddListener(popup);
    trigger->Listeners(engine::UiEventKind::Submit).AddListener(popup);
    trigger->Listeners(engine::UiEventKind::Select).AddListener(close);
    trigger->Listeners(engine::UiEventKind::Cancel).AddListener(close);
}

void DropdownSound::PlayPopupSound() {
    PostOnGlobal(PopupEvents);
    isPopuped = true;
}

void DropdownSound::PlayValueChangeSound() {
    PostOnGlobal(ValueChangeEvents);
    isValueChanged = true;
}

void DropdownSound::PlayCloseSound() {
    // Popup then close posts CloseEvents; popup, value change, close stays silent, as the change
    // was already heard. A close without a popup before it is silent too. Both flags are cleared
    // in every case, so the next opening starts afresh.
    if (isPopuped && !isValueChanged) PostOnGlobal(CloseEvents);
    isPopuped = false;
    isValueChanged = false;
}

void SliderSound::Start() {
    auto* slider = GetGameObject().GetComponent<engine::Slider>();
    if (!slider) return;
    slider->onValueChanged.AddListener([self = engine::Ref<SliderSound>(this)](float) {
        if (self) PostOnGlobal(self->audioEvents);
    });
}

void ToggleSound::Start() {
    auto* toggle = GetGameObject().GetComponent<engine::Toggle>();
    if (!toggle) return;
    toggle->onValueChanged.AddListener(
        [self = engine::Ref<ToggleSound>(this), t = engine::Ref<engine::Toggle>(toggle)](bool) {
            if (!self || !t) return;
            // The state is read from the toggle when the event arrives; the bool argument is
            // unused.
            PostOnGlobal(t->IsOn() ? self->untoggleaudioEvents : self->toggleaudioEvents);
        });
}

}  // namespace dh
