#pragma once
// Starts the dissolve of a minion card: enables its material controller and its animator (whose
// animation drives the dissolve amount and ends with the message "Finish"), and calls the
// caller back when the dissolve ends, or at once when a part is missing.
#include <functional>

#include "effects/EffectMaterialsCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace dh {

class MinionVFXDissolve : public engine::Component {
  public:
    bool RoreZOR = false;  // the PvP capture variant
    engine::Ref<EffectMaterialsCtrl> materialsCtrl;
    engine::Ref<engine::Animator> animatorCtrl;

    void Play(std::function<void()> complete);
    void Play(std::function<void()> complete, int32_t profileld);
    void Disable();
    // Calls and forgets the stored callback.
    void Finish();

  protected:
    void Awake() override;
    bool OnMessage(std::string_view method, std::string_view argument) override;

  private:
    std::function<void()> _completeHandler;
};

}  // namespace dh
