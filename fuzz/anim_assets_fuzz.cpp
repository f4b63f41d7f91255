// Skeleton, timeline and animator controller assets from arbitrary bytes: the first byte picks
// the parser, the rest is the asset. A parsed skeleton is played on every animation (events
// and completions on a few steps), a parsed timeline measured through its tracks and outputs,
// a parsed controller's curves evaluated.
#include <cstdint>
#include <string_view>

#include "engine/anim/AnimationState.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/core/Log.h"

namespace {

using namespace dh::engine;

void PlaySkeleton(std::string_view text) {
    auto data = SkeletonData::Parse(text);
    if (!data) return;
    AnimationState state(data.Value());
    int completions = 0;
    for (const auto& animation : data.Value()->Animations()) {
        auto entry = state.SetAnimation(0, animation.name, completions % 2 == 0);
        if (!entry) __builtin_trap();  // every listed animation must be playable
        entry->AddComplete([&](TrackEntry&) { ++completions; });
        entry->AddEvent([](TrackEntry&, const SkeletonEvent&) {});
        for (float dt : {0.0f, 0.016f, 0.5f, 3.0f, 1e4f}) state.Update(dt);
    }
    state.SetEmptyAnimations(0);
    state.Update(1);
}

void MeasureTimeline(std::string_view text) {
    auto asset = TimelineAsset::Parse(text);
    if (!asset) return;
    for (int i = 0; asset.Value()->GetRootTrack(i); ++i)
        if (asset.Value()->GetRootTrack(i)->Duration() < 0) __builtin_trap();
    for (int i = 0; asset.Value()->GetOutputTrack(i); ++i)
        if (asset.Value()->Outputs()[i].streamName.empty()) __builtin_trap();
}

void EvaluateController(std::string_view text) {
    auto controller = AnimatorController::Parse(text);
    if (!controller) return;
    if (!controller.Value()->DefaultState().empty() &&
        !controller.Value()->FindState(controller.Value()->DefaultState()))
        __builtin_trap();
    for (const auto& state : controller.Value()->States())
        for (const auto& curve : state.curves)
            for (float t : {-1.0f, 0.0f, 0.5f, state.length, 1e6f}) (void)curve.Evaluate(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Log::SetConsoleEnabled(false), true);
    (void)quiet;
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            PlaySkeleton(text);
            break;
        case 1:
            MeasureTimeline(text);
            break;
        default:
            EvaluateController(text);
            break;
    }
    return 0;
}
