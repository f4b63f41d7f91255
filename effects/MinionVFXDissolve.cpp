#include "effects/MinionVFXDissolve.h"

#include "engine/core/GameObject.h"

namespace dh {

void MinionVFXDissolve::Awake() {
    if (!animatorCtrl) animatorCtrl = GetGameObject().GetComponent<engine::Animator>();
}

void MinionVFXDissolve::Play(std::function<void()> complete) {
    _completeHandler = std::move(complete);
    if (RoreZOR || !materialsCtrl || !animatorCtrl) return Finish();
    materialsCtrl->SetEnabled(true);
    animatorCtrl->SetEnabled(true);
    materialsCtrl->updateProperty();
}

void MinionVFXDissolve::Play(std::function<void()> complete, int32_t /*profileld*/) {
    _completeHandler = std::move(complete);
    // The PvP variant needs its capture controller, which this card does not carry.
    if (RoreZOR) Finish();
}

void MinionVFXDissolve::Disable() {
    if (!RoreZOR && materialsCtrl) materialsCtrl->SetEnabled(false);
    if (animatorCtrl) animatorCtrl->SetEnabled(false);
}

void MinionVFXDissolve::Finish() {
    auto handler = std::move(_completeHandler);
    _completeHandler = nullptr;
    if (handler) handler();
}

bool MinionVFXDissolve::OnMessage(std::string_view method, std::string_view) {
    if (method != "Finish") return false;
    Finish();
    return true;
}

}  // namespace dh
