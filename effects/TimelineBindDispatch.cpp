/*
 * Sends the bind and unbind signals that TimelineBindReceive listens for; if either name is empty,
 * nothing is sent.
 */
#include "effects/TimelineBindDispatch.h"

#include "effects/TimelineBindReceive.h"
#include "ui/AdjustManager.h"

namespace dh {

void TimelineBindDispatch::Dispatch() {
    if (_bindDirectorName.empty() || _bindTrackName.empty()) return;
    // The wide name replaces the field itself, so OnDisable later unbinds the same track that was
    // bound here.
    if (_bindTrackName == "MinionStage" && AdjustManager::Instance().IsWideScreen())
        _bindTrackName = "MinionStageWide";
    SignalFactory::Create<TimelineBindReceive::BindSignal>().Dispatch(
        _bindDirectorName, _bindTrackName, &GetGameObject());
}

void TimelineBindDispatch::OnDisable() {
    if (_bindDirectorName.empty() || _bindTrackName.empty()) return;
    SignalFactory::Create<TimelineBindReceive::UnBindSignal>().Dispatch(_bindDirectorName,
                                                                        _bindTrackName);
}

}  // namespace dh
