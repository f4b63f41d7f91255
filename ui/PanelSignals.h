#pragma once
#include "core/Signal.h"
#include "ui/UIPanelEnum.h"

namespace dh {

// A panel was shown through the panel manager.
class PanelShowSignal : public Signal<UIPanelEnum> {};
// A panel was hidden through the panel manager.
class PanelHideSignal : public Signal<UIPanelEnum> {};

}  // namespace dh
