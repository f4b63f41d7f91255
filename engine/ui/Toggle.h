#pragma once
// A selectable with an on/off state, flipped by a click; its `graphic` (the check mark) shows
// only while on; `onValueChanged` tells every change.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace dh::engine {

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    // Without telling the listeners.
    void SetIsOnWithoutNotify(bool on);
    Graphic* GetGraphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEventData& data) override;

  private:
    void ShowGraphic();

    bool isOn_ = true;
    Ref<Graphic> graphic_;
};

}  // namespace dh::engine
