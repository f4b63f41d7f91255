#pragma once
// Late binding of a director's tracks: objects announce themselves by director name and track
// name (TimelineBindDispatch); the receiver whose director's object has that name binds the
// track to them. Plays and stops the components that timelines start and stop with them, and
// raises OnComplete once when the timeline's completion signal fires.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/core/Component.h"

namespace dh {

class TimelineBindReceive : public engine::Component {
  public:
    struct BindSignal : Signal<std::string, std::string, engine::GameObject*> {};
    struct UnBindSignal : Signal<std::string, std::string> {};

    engine::Ref<engine::PlayableDirector> _director;
    std::map<std::string, engine::PlayableBinding> _binds;

    // The creation step (scripts may run it again): indexes the director's outputs.
    void Awake() override;
    // Makes every enabled dispatcher in the scenes dispatch again.
    void Collect();
    void Play();
    void Stop();
    void JumpComplete();
    void JumpTargetTime(double time);
    void RegisterOnCompleteAction(std::function<void()> ac);
    void ClearCompleteAction() { OnComplete.clear(); }
    void OnCompleteBySignal();
    // Desktop build only; this build is the phone build, where they do nothing.
    void PcAnimationTrackPositionChange(bool isChange);
    void PcWinPanelAnimator(const std::function<void()>& callBack);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(std::string_view method, std::string_view argument) override;

  private:
    void OnBind(std::string directorName, std::string trackName, engine::GameObject* o);
    void OnUnBind(std::string directorName, std::string trackName);
    const engine::TrackAsset* TrackFor(const std::string& directorName,
                                       const std::string& trackName) const;
    template <class F>
    void ForEachBoundControl(F&& f);

    std::vector<std::function<void()>> OnComplete;
};

}  // namespace dh
