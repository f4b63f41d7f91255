#pragma once
// A selectable with an on/off state, flipped by a click; its `graphic` (the check mark) shows
// only while on; `onValueChanged` tells every change. In a toggle group, turning it on turns
// the group's others off, and (unless the group allows switching off) a click does not turn
// off the one that is on.
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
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
    ToggleGroup* Group() const { return group_.Get(); }
    // Joins `group` (leaving the one before); null leaves it.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void OnDestroy() override { SetGroup(nullptr); }

  private:
    void ShowGraphic();

    bool isOn_ = true;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

}  // namespace dh::engine
