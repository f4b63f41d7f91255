#pragma once
// Announces its object to a director's track: when enabled (or asked) it sends
// TimelineBindReceive::BindSignal with the director and track names, when disabled
// UnBindSignal. On a wide screen the track "MinionStage" becomes "MinionStageWide".
#include <string>

#include "engine/core/Component.h"

namespace dh {

class TimelineBindDispatch : public engine::Component {
  public:
    std::string _bindDirectorName;
    std::string _bindTrackName;

    void Dispatch();

  protected:
    void OnEnable() override { Dispatch(); }
    void OnDisable() override;
};

}  // namespace dh
