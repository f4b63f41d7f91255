#pragma once
// Tells the scripts about every new press anywhere on the screen: each frame that starts a
// press calls `luaListeners` (one function shared by all instances, kept per engine). Clicks
// stop at its object.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace dh {

class MouseDownDHandler : public engine::Component, public engine::IPointerClickHandler {
  public:
    using Listener = std::function<void()>;

    static const Listener& luaListeners();
    static void SetLuaListeners(Listener listener);

    void OnPointerClick(engine::PointerEventData&) override {}
    void Update() override;
};

}  // namespace dh
