#pragma once
// Sound triggers of the UI controls: each forwards its control's events to the audio manager
// as named sound events, played on the global sound object (a button's pointer-enter sound on
// its own object). They hook their control when they start, so a control added later is not
// heard.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventHandlers.h"

namespace dh {

// A click posts `audioEvents`; the pointer entering plays `mouseinEvent`, hooked only when the
// object has a button and already carries an event trigger.
class ButtonSound : public engine::Component, public engine::IPointerClickHandler {
  public:
    std::vector<std::string> audioEvents;
    std::string mouseinEvent;

    void OnPointerClick(engine::PointerEventData& data) override;

  protected:
    void Start() override;
};

// Opening the list posts `PopupEvents`, a value change `ValueChangeEvents`; closing it without
// a new value posts `CloseEvents`. Opening is a click (or submit), closing a select (or cancel),
// heard through the object's event trigger (added when missing).
class DropdownSound : public engine::Component {
  public:
    std::vector<std::string> ValueChangeEvents;
    std::vector<std::string> PopupEvents;
    std::vector<std::string> CloseEvents;
    bool isValueChanged = false;
    bool isPopuped = false;
    engine::Ref<engine::Dropdown> c;

    void PlayPopupSound();
    void PlayValueChangeSound();
    void PlayCloseSound();

  protected:
    void Start() override;
};

// Every value change posts `audioEvents`.
class SliderSound : public engine::Component {
  public:
    std::vector<std::string> audioEvents;

  protected:
    void Start() override;
};

// Every change posts `untoggleaudioEvents` when the toggle is now on, `toggleaudioEvents` when
// it is now off.
class ToggleSound : public engine::Component {
  public:
    std::vector<std::string> toggleaudioEvents;
    std::vector<std::string> untoggleaudioEvents;

  protected:
    void Start() override;
};

}  // namespace dh
