#pragma once
// A card's skeletal skin with named action states: ChangeState plays the state's animation on
// track 0 (a one-shot state returns to the initial state when it completes), InitState
// derives the states from the skeleton's animation names.
#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/Component.h"

namespace dh {

class CardQSkin : public engine::Component {
  public:
    enum class ActionState : int32_t {
        None = 0,
        Attack = 1,
        Hit = 2,
        Drag = 3,
        Idle_1 = 4,
        Idle_2 = 5
    };
    struct ActionStateInfo {
        ActionState State = ActionState::None;
        std::string AnimationName;
        std::string SoundName;
    };
    using CompleteCallback = std::function<void(engine::TrackEntry&)>;

    std::vector<ActionStateInfo> States;
    ActionState initialState = ActionState::Idle_1;
    ActionState curState = ActionState::None;
    std::shared_ptr<engine::TrackEntry> track;

    void ChangeState(ActionState state, bool loop, CompleteCallback complete);
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    void SetColor(glm::vec4 color);
    // White without a graphic.
    glm::vec4 GetColor() const;
    // The skeleton graphic (a getter, despite its name).
    engine::SkeletonGraphic* SetSkeletonGraphic() const { return _skeletonGraphic.Get(); }
    void InitState();

    static const char* StateName(ActionState state);
    // The animation-name keys of the states, by value ("|" separates several keys).
    static const std::array<const char*, 6> kStateKeys;

    // The creation step: takes the graphic and indexes States (template readers run it again
    // once the fields are read).
    void Awake() override;

  private:
    engine::AnimationState* _skeletonAnimation() const;
    void BuildStateDict();
    void ReturnToInitialState(const engine::TrackEntry& completed);

    engine::Ref<engine::SkeletonGraphic> _skeletonGraphic;
    std::map<ActionState, ActionStateInfo> stateDict;
};

}  // namespace dh
