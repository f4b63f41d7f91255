#pragma once
// Script control of the director beside it: play, pause, stop and resume, playback speed (a
// speed of 0 or less becomes 1), muting tracks, binding tracks by name, measuring root tracks
// and mirroring listed objects. Init() must run before binding, muting or measuring.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/TransformPcScale.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/core/Component.h"

namespace dh {

class TimelineCtrl : public engine::Component {
  public:
    engine::Ref<engine::PlayableDirector> director;
    std::shared_ptr<engine::TimelineAsset> asset;
    std::map<std::string, engine::PlayableBinding> bindings;
    std::vector<engine::Ref<engine::GameObject>> ReverseXTransforms;
    std::vector<engine::Ref<engine::GameObject>> ReverseZTransforms;
    std::vector<TransformPcScale> adaptionTrans;
    float speed = 1;
    float lastSpeed = 1;
    std::shared_ptr<engine::TimelineAsset> timelineAsset;

    void Init();
    void Remove() { bindings.clear(); }
    // False (and an error logged) when the timeline has no output of that name.
    bool SetBinding(const std::string& trackName, engine::Object* o);
    void MuteTrack(int32_t index) { SetOutputMuted(index, true); }
    void UnMuteTrack(int32_t index) { SetOutputMuted(index, false); }
    void MuteRootTrack(int32_t index) { SetRootMuted(index, true); }
    void UnMuteRootTrack(int32_t index) { SetRootMuted(index, false); }
    double GetRootTrackMaxDuration(int32_t index) const;
    void Play();
    void Pause();
    void Stop();
    void Resume();
    void SetReverseXTransforms(bool isReverse) { Mirror(ReverseXTransforms, 0, isReverse); }
    void SetReverseZTransforms(bool isReverse) { Mirror(ReverseZTransforms, 2, isReverse); }

    // Runs when the component starts; scripts may call it again.
    void Start() override;

  protected:
    void Update() override;

  private:
    void OnPlayed();
    void SetOutputMuted(int32_t index, bool muted);
    void SetRootMuted(int32_t index, bool muted);
    static void Mirror(const std::vector<engine::Ref<engine::GameObject>>& list, int axis,
                       bool isReverse);
};

}  // namespace dh
