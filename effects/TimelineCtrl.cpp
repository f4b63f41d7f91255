/*
 * Init() fills two things from the director's asset: a map from output stream name to binding,
 * read by SetBinding(), and the timeline pointer that muting and measuring go through. Speed takes
 * another path: Start() hooks the director's played event so that OnPlayed() sets the speed on the
 * graph, and Update() passes on later changes of the public field. Without a director or a
 * timeline the playback and track calls do nothing, or return false or 0.
 */
#include "effects/TimelineCtrl.h"

#include <algorithm>
#include <cmath>

#include "core/LogUtility.h"
#include "ui/AdjustManager.h"

namespace dh {

void TimelineCtrl::Init() {
    director = GetGameObject().GetComponent<engine::PlayableDirector>();
    asset = director ? director->PlayableAsset() : nullptr;
    bindings.clear();
    if (!asset) return;
    // emplace keeps the first entry, so of two outputs sharing a stream name the earlier one is
    // bound.
    for (const auto& output : asset->Outputs()) bindings.emplace(output.streamName, output);
    timelineAsset = asset;
    const bool pc = AdjustManager::Instance().isPC();
    for (const auto& a : adaptionTrans)
        if (a.transform) a.transform->GetTransform().SetLocalScale(pc ? a.pcScale : a.phoneScale);
}

bool TimelineCtrl::SetBinding(const std::string& trackName, engine::Object* o) {
    auto it = bindings.find(trackName);
    if (it == bindings.end() || !director) {
        LogUtility::LogError("TimelineCtrl on \"" + GetGameObject().Name() +
                             "\": the timeline has no track \"" + trackName + "\"");
        return false;
    }
    director->SetGenericBinding(it->second.sourceObject.get(), o);
    return true;
}

void TimelineCtrl::SetOutputMuted(int32_t index, bool muted) {
    if (auto track = timelineAsset ? timelineAsset->GetOutputTrack(index) : nullptr)
        track->muted = muted;
}

void TimelineCtrl::SetRootMuted(int32_t index, bool muted) {
    if (auto track = timelineAsset ? timelineAsset->GetRootTrack(index) : nullptr)
        track->muted = muted;
}

// Compares the durations of the root's direct children: lengths of 2, 5 and 3 give 5. A missing or
// childless root gives 0.
double TimelineCtrl::GetRootTrackMaxDuration(int32_t index) const {
    auto root = timelineAsset ? timelineAsset->GetRootTrack(index) : nullptr;
    if (!root) return 0;
    double longest = 0;
    for (const auto& child : root->children) longest = std::max(longest, child->Duration());
    return longest;
}

void TimelineCtrl::Play() {
    if (director) director->Play();
}
void TimelineCtrl::Pause() {
    if (director) director->Pause();
}
void TimelineCtrl::Stop() {
    if (director) director->Stop();
}
void TimelineCtrl::Resume() {
    if (director) director->Resume();
}

void TimelineCtrl::Mirror(const std::vector<engine::Ref<engine::GameObject>>& list, int axis,
                          bool isReverse) {
    for (const auto& ref : list) {
        if (!ref) continue;
        glm::vec3 scale = ref->GetTransform().LocalScale();
        // Sets the sign from the magnitude instead of flipping it, so repeated calls agree: 2 and
        // -2 both become -2 when reversed and 2 when not.
        scale[axis] = isReverse ? -std::fabs(scale[axis]) : std::fabs(scale[axis]);
        ref->GetTransform().SetLocalScale(scale);
    }
}

void TimelineCtrl::Start() {
    if (!director) director = GetGameObject().GetComponent<engine::PlayableDirector>();
    if (director)
        director->AddPlayed([self = engine::Ref<TimelineCtrl>(this)](engine::PlayableDirector&) {
            if (self) self->OnPlayed();
        });
    lastSpeed = speed;
}

void TimelineCtrl::OnPlayed() {
    if (!director || !director->IsGraphValid()) return;
    if (speed <= 0) speed = 1;
    director->SetRootPlayableSpeed(speed);
}

void TimelineCtrl::Update() {
    // While the graph is not valid a change is just recorded in lastSpeed; OnPlayed() then applies
    // the current speed once playing begins.
    if (speed != lastSpeed && director && director->IsGraphValid()) {
        if (speed <= 0) speed = 1.0f;
        director->SetRootPlayableSpeed(speed);
    }
    lastSpeed = speed;
}

}  // namespace dh
