/*
 * Connects objects to a director's tracks at run time and drives playback. Awake indexes the
 * director's outputs by stream name, and the signal handlers look tracks up there through
 * TrackFor. Play and Stop first reach the ITimelineBindControl components on the bound objects,
 * then the director. Completion callbacks gather in OnComplete until the completion signal runs
 * and clears them.
 */
#include "effects/TimelineBindReceive.h"

#include <algorithm>

#include "effects/HierarchyComponents.h"
#include "effects/ITimelineBindControl.h"
#include "effects/TimelineBindDispatch.h"
#include "engine/core/Engine.h"
#include "ui/AdjustManager.h"

namespace dh {

void TimelineBindReceive::Awake() {
    _director = GetGameObject().GetComponent<engine::PlayableDirector>();
    // Awake can run more than once, so the old index is dropped first. emplace keeps the first
    // output when two share a stream name.
    _binds.clear();
    if (_director && _director->PlayableAsset())
        for (const auto& output : _director->PlayableAsset()->Outputs())
            _binds.emplace(output.streamName, output);
    PcAnimationTrackPositionChange(false);
}

void TimelineBindReceive::OnEnable() {
    SignalFactory::Create<BindSignal>().AddListener(
        BindSignal::HandlerType(this, &TimelineBindReceive::OnBind));
    SignalFactory::Create<UnBindSignal>().AddListener(
        UnBindSignal::HandlerType(this, &TimelineBindReceive::OnUnBind));
    // Must come after the listeners are added: dispatchers enabled earlier have already sent their
    // signals, and this makes them send again.
    Collect();
}

void TimelineBindReceive::OnDisable() {
    // Only the listeners go; bindings already made on the director stay.
    SignalFactory::Create<BindSignal>().RemoveListener(
        BindSignal::HandlerType(this, &TimelineBindReceive::OnBind));
    SignalFactory::Create<UnBindSignal>().RemoveListener(
        UnBindSignal::HandlerType(this, &TimelineBindReceive::OnUnBind));
}

void TimelineBindReceive::Collect() {
    std::vector<TimelineBindDispatch*> dispatchers;
    auto& engine = engine::Engine::Current();
    for (engine::Scene* scene : {&engine.ActiveScene(), &engine.SurvivingScene()})
        for (engine::GameObject* root : scene->GetRootGameObjects())
            CollectComponentsInChildren(*root, false, dispatchers);
    // Dispatching starts only after both scenes have been walked. The signals are not addressed to
    // this receiver alone, so other listening receivers get them again as well.
    for (TimelineBindDispatch* d : dispatchers)
        if (d->Enabled()) d->Dispatch();
}

const engine::TrackAsset* TimelineBindReceive::TrackFor(const std::string& directorName,
                                                        const std::string& trackName) const {
    // Signals reach receivers of other directors too, so a name mismatch is normal and ends
    // quietly with null, as does an unknown track.
    if (!_director || _director->GetGameObject().Name() != directorName) return nullptr;
    auto it = _binds.find(trackName);
    return it == _binds.end() ? nullptr : it->second.sourceObject.get();
}

void TimelineBindReceive::OnBind(std::string directorName, std::string trackName,
                                 engine::GameObject* o) {
    if (const auto* track = TrackFor(directorName, trackName))
        _director->SetGenericBinding(track, o);
}

void TimelineBindReceive::OnUnBind(std::string directorName, std::string trackName) {
    if (const auto* track = TrackFor(directorName, trackName))
        _director->SetGenericBinding(track, nullptr);
}

template <class F>
void TimelineBindReceive::ForEachBoundControl(F&& f) {
    if (!_director) return;
    for (const auto& [name, binding] : _binds) {
        // A track may have no binding or one that is not a game object; the cast gives null for
        // both. An object bound to two tracks gets the call twice.
        auto* go = dynamic_cast<engine::GameObject*>(
            _director->GetGenericBinding(binding.sourceObject.get()));
        if (!go) continue;
        for (const auto& c : go->Components())
            if (auto* control = dynamic_cast<ITimelineBindControl*>(c.get())) f(*control);
    }
}

void TimelineBindReceive::Play() {
    ForEachBoundControl([](ITimelineBindControl& c) { c.Play(); });
    if (_director) _director->Play();
}

void TimelineBindReceive::Stop() {
    ForEachBoundControl([](ITimelineBindControl& c) { c.Stop(); });
    if (_director) _director->Stop();
}

void TimelineBindReceive::JumpComplete() {
    // Stops the bound controls as well, and only the director is played again below, so those
    // controls stay stopped after the jump.
    Stop();
    if (!_director) return;
    _director->SetInitialTime(_director->Duration());
    _director->Play();
}

void TimelineBindReceive::JumpTargetTime(double time) {
    Stop();
    if (!_director) return;
    // Limits the time only at the upper end: with a duration of 5, a request for 8 becomes 5.
    _director->SetInitialTime(std::min(time, _director->Duration()));
    _director->Play();
}

void TimelineBindReceive::RegisterOnCompleteAction(std::function<void()> ac) {
    // An empty function is left out because calling it later would throw.
    if (ac) OnComplete.push_back(std::move(ac));
}

void TimelineBindReceive::OnCompleteBySignal() {
    // Runs over a copy, so a listener may register or clear callbacks without upsetting the loop.
    // The clear afterwards also removes whatever was registered meanwhile.
    const auto listeners = OnComplete;
    for (const auto& l : listeners) l();
    OnComplete.clear();
}

bool TimelineBindReceive::OnMessage(std::string_view method, std::string_view) {
    // Lets the completion be triggered by method name; false tells the caller that the message was
    // not handled here.
    if (method != "OnCompleteBySignal") return false;
    OnCompleteBySignal();
    return true;
}

void TimelineBindReceive::PcAnimationTrackPositionChange(bool isChange) {
    if (!AdjustManager::Instance().isPC()) return;
    auto it = _binds.find("Animation Track");
    if (it == _binds.end()) return;
    // Written through sourceObject to the track itself, not to the map entry. Awake passes false,
    // so each run of it on a PC sets the offset back to zero.
    it->second.sourceObject->positionOffset = isChange ? glm::vec3(0, 3, 12) : glm::vec3(0);
}

void TimelineBindReceive::PcWinPanelAnimator(const std::function<void()>& /*callBack*/) {
    // The desktop build's camera move; the phone build does nothing.
}

}  // namespace dh
