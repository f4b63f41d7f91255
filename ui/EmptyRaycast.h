#pragma once
// Invisible pointer targets and event stops. EmptyRaycast is a graphic that draws nothing but
// still catches pointer rays, so it blocks clicks to what lies under it. Inputs,
// InputsForRichText and InputsRich stop clicks and exits at an input field's object;
// DropdownHideLine handles nothing.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

namespace dh {

class EmptyRaycast : public engine::Graphic {};

class Inputs : public engine::Component,
               public engine::IPointerClickHandler,
               public engine::IPointerExitHandler {
  public:
    engine::Ref<engine::InputField> input;
    bool isShowKeyboard = false;
    void OnPointerClick(engine::PointerEventData&) override {}
    void OnPointerExit(engine::PointerEventData&) override {}
};

class InputsForRichText : public Inputs {};
class InputsRich : public Inputs {};
class DropdownHideLine : public engine::Component {};

}  // namespace dh
