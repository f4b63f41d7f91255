#pragma once
// Starts the dissolve of a minion card: enables its material controller (the PvP capture
// variant with RoreZOR) and its animator (whose animation drives the dissolve amount and ends
// with the message "Finish"), and calls the caller back when the dissolve ends, or at once when
// a part is missing. The PvP dissolve with a profile loads its animator controller by address.
#include <functional>

#include "effects/EffectMaterialsCtrl.h"
#include "effects/PVPEffectMaterialsCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace dh {

class MinionVFXDissolve : public engine::Component {
  public:
    bool RoreZOR = false;  // the PvP capture variant
    engine::Ref<EffectMaterialsCtrl> materialsCtrl;
    engine::Ref<PVPEffectMaterialsCtrl> PVPMaterialsCtrl;
    engine::Ref<engine::Animator> animatorCtrl;

    void Play(std::function<void()> complete);
    void Play(std::function<void()> complete, int32_t profileld);
    void Disable();
    // Calls and forgets the stored callback, then drops the PvP capture.
    void Finish();

    static constexpr const char* kPvPControllerAddress =
        "UI/Ani/Fx_Zzq_Common_FuZhuo01_PVP.controller";

  protected:
    void Awake() override;
    bool OnMessage(std::string_view method, std::string_view argument) override;

  private:
    engine::Routine LoadPvPController(int32_t profileld);

    std::function<void()> _completeHandler;
};

}  // namespace dh
