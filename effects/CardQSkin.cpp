/*
 * Plays a card's animations by action state and derives the state list from animation names when
 * none was authored. States is the editable list and stateDict its index, so a change to States
 * takes effect only after BuildStateDict, which Awake and InitState run. ChangeState records the
 * playing entry in track and the state in curState; the completion of a one-shot entry comes back
 * through ReturnToInitialState, which calls ChangeState again.
 */
#include "effects/CardQSkin.h"

#include <algorithm>
#include <string_view>

#include "core/LogUtility.h"
#include "engine/core/GameObject.h"

namespace dh {
namespace {

// Tests the suffix against each key between bars: with keys "run|walk", "cat_walk" fails on "run"
// and matches on "walk". Empty keys are skipped, as every name ends with an empty string.
bool EndsWithAnyKey(std::string_view name, std::string_view keys) {
    while (!keys.empty()) {
        const size_t bar = keys.find('|');
        const std::string_view key = keys.substr(0, bar);
        if (!key.empty() && name.ends_with(key)) return true;
        if (bar == std::string_view::npos) break;
        keys.remove_prefix(bar + 1);
    }
    return false;
}

}  // namespace

const std::array<const char*, 6> CardQSkin::kStateKeys{"",     "attack", "hit",
                                                       "drag", "idle01", "idle"};

const char* CardQSkin::StateName(ActionState state) {
    static const std::array<const char*, 6> names{"None", "Attack", "Hit",
                                                  "Drag", "Idle_1", "Idle_2"};
    const auto i = static_cast<size_t>(state);
    return i < names.size() ? names[i] : "Unknown";
}

void CardQSkin::Awake() {
    _skeletonGraphic = GetGameObject().GetComponent<engine::SkeletonGraphic>();
    BuildStateDict();
}

engine::AnimationState* CardQSkin::_skeletonAnimation() const {
    return _skeletonGraphic ? _skeletonGraphic->GetAnimationState() : nullptr;
}

void CardQSkin::BuildStateDict() {
    stateDict.clear();
    // emplace keeps the first entry of a state, so later duplicates in States are not played.
    for (const auto& info : States) stateDict.emplace(info.State, info);
}

void CardQSkin::ChangeState(ActionState state, bool loop, CompleteCallback complete) {
    engine::AnimationState* animation = _skeletonAnimation();
    // Asking for the current state neither restarts its animation nor registers the callback.
    if (!animation || state == curState) return;
    auto it = stateDict.find(state);
    if (it == stateDict.end()) {
        LogUtility::LogError(std::string("切换动作失败！无该动作  ") + StateName(state));
        return;
    }
    animation->SetEmptyAnimations(0);
    auto entry = animation->SetAnimation(0, it->second.AnimationName, loop);
    if (!entry) return;  // the skeleton lacks the animation (logged)
    // Set only once the entry exists, so that curState names a state whose animation really
    // started.
    curState = state;
    track = entry;
    if (complete) entry->AddComplete(std::move(complete));
    if (!loop) entry->AddComplete([this](engine::TrackEntry& e) { ReturnToInitialState(e); });
}

void CardQSkin::ReturnToInitialState(const engine::TrackEntry& completed) {
    // Acts only for the entry still held in track: if a callback has already changed the state,
    // the older completion must not override it. With initialState None the skin stays in the
    // finished state.
    if (track.get() != &completed || initialState == ActionState::None) return;
    ChangeState(initialState, true, nullptr);
}

void CardQSkin::SetAlpha(float alpha) {
    if (!_skeletonGraphic) return;
    glm::vec4 c = _skeletonGraphic->Color();
    c.a = std::clamp(alpha, 0.0f, 1.0f);
    _skeletonGraphic->SetColor(c);
}

void CardQSkin::SetColor(glm::vec4 color) {
    if (_skeletonGraphic) _skeletonGraphic->SetColor(color);
}

glm::vec4 CardQSkin::GetColor() const {
    return _skeletonGraphic ? _skeletonGraphic->Color() : glm::vec4(1);
}

void CardQSkin::InitState() {
    if (!States.empty()) return;
    if (!_skeletonGraphic || !_skeletonGraphic->SkeletonDataAsset()) {
        LogUtility::LogError("CardQSkin on \"" + GetGameObject().Name() +
                             "\" has no skeletal animation");
        return;
    }
    std::vector<ActionStateInfo> states;
    for (const auto& animation : _skeletonGraphic->SkeletonDataAsset()->Animations()) {
        // Starts at 1 because None has no key. The first matching value wins, so "cat_idle01"
        // becomes Idle_1, while "cat_idle" fails on "idle01" and becomes Idle_2.
        for (int32_t value = 1; value <= 5; ++value) {
            if (!EndsWithAnyKey(animation.name, kStateKeys[value])) continue;
            const auto state = static_cast<ActionState>(value);
            states.push_back({state, animation.name, ""});
            if (state == ActionState::Idle_1) _skeletonGraphic->startingAnimation = animation.name;
            break;
        }
    }
    // Drag is present even without its own animation: a skeleton with just "cat_attack" and
    // "cat_idle01" gets a Drag state that plays "cat_idle01", the starting animation chosen in the
    // loop above.
    if (std::none_of(states.begin(), states.end(),
                     [](const auto& s) { return s.State == ActionState::Drag; }))
        states.push_back({ActionState::Drag, _skeletonGraphic->startingAnimation, ""});
    if (states.empty()) return;
    States = std::move(states);
    // The dictionary follows the new list, so the derived states can be changed to at once.
    BuildStateDict();
}

}  // namespace dh
