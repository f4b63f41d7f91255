/*
 * Runs a dissolve from start to completion callback. Play stores the callback, enables the
 * material controller and animator, and refreshes the capture or properties; the profile variant
 * first loads an animator controller in a coroutine. The "Finish" message or a missing part leads
 * to Finish. There is one callback slot, so a new Play replaces a callback still waiting.
 */
#include "effects/MinionVFXDissolve.h"

#include "content/AssetBundleManager.h"
#include "core/LogUtility.h"
#include "engine/core/GameObject.h"

namespace dh {

// Looks up only the controller that RoreZOR selects, and keeps references that are already set.
void MinionVFXDissolve::Awake() {
    if (!animatorCtrl) animatorCtrl = GetGameObject().GetComponent<engine::Animator>();
    if (RoreZOR && !PVPMaterialsCtrl)
        PVPMaterialsCtrl = GetGameObject().GetComponent<PVPEffectMaterialsCtrl>();
    if (!RoreZOR && !materialsCtrl)
        materialsCtrl = GetGameObject().GetComponent<EffectMaterialsCtrl>();
}

void MinionVFXDissolve::Play(std::function<void()> complete) {
    _completeHandler = std::move(complete);
    if (RoreZOR) {
        // Finish runs the callback here, before Play returns, so callers must be ready for an
        // immediate completion.
        if (!PVPMaterialsCtrl || !animatorCtrl) return Finish();
        PVPMaterialsCtrl->SetEnabled(true);
        animatorCtrl->SetEnabled(true);
        PVPMaterialsCtrl->UpdateCaptureTexture();
        return;
    }
    if (!materialsCtrl || !animatorCtrl) return Finish();
    materialsCtrl->SetEnabled(true);
    animatorCtrl->SetEnabled(true);
    materialsCtrl->updateProperty();
}

void MinionVFXDissolve::Play(std::function<void()> complete, int32_t profileld) {
    _completeHandler = std::move(complete);
    if (!RoreZOR) return;
    if (!PVPMaterialsCtrl || !animatorCtrl) return Finish();
    PVPMaterialsCtrl->SetEnabled(true);
    // The animator is left to the coroutine, which enables it once the loaded controller is in
    // place.
    StartCoroutine(LoadPvPController(profileld));
}

engine::Routine MinionVFXDissolve::LoadPvPController(int32_t profileld) {
    BaseAssetAsyncLoader* loader = AssetBundleManager::Instance()->LoadAssetAsync(
        kPvPControllerAddress, "TextAsset", 0, false);
    co_await loader->Await();
    // This pointer belongs to the loader's asset, so the text is parsed before Dispose.
    auto* text = dynamic_cast<engine::TextAsset*>(loader->asset.get());
    auto controller = text ? engine::AnimatorController::Parse(text->Text())
                           : engine::Result<std::shared_ptr<engine::AnimatorController>>(
                                 engine::Failure{"not loaded"});
    loader->Dispose();
    // The components are checked again because they may have gone during the wait.
    if (!controller || !animatorCtrl || !PVPMaterialsCtrl) {
        LogUtility::LogError(std::string("MinionVFXDissolve: the animator controller ") +
                             kPvPControllerAddress + " did not arrive: " + controller.Error());
        Finish();
        co_return;
    }
    animatorCtrl->SetRuntimeAnimatorController(controller.Value());
    animatorCtrl->SetEnabled(true);
    // Must be set before the capture, which uses MatId to choose both the parent paths and the
    // material.
    PVPMaterialsCtrl->MatId = profileld;
    PVPMaterialsCtrl->UpdateCaptureTexture();
}

// Stops the parts without running or clearing the stored callback.
void MinionVFXDissolve::Disable() {
    if (RoreZOR) {
        if (PVPMaterialsCtrl) PVPMaterialsCtrl->SetEnabled(false);
    } else if (materialsCtrl) {
        materialsCtrl->SetEnabled(false);
    }
    if (animatorCtrl) animatorCtrl->SetEnabled(false);
}

void MinionVFXDissolve::Finish() {
    // Emptying the slot before the call means a repeated Finish does not call back twice, and the
    // handler can store a new callback by calling Play. The explicit null is needed because a
    // moved-from std::function has an unspecified state.
    auto handler = std::move(_completeHandler);
    _completeHandler = nullptr;
    if (handler) handler();
    if (PVPMaterialsCtrl) PVPMaterialsCtrl->captureTexture = nullptr;
}

bool MinionVFXDissolve::OnMessage(std::string_view method, std::string_view) {
    if (method != "Finish") return false;
    Finish();
    return true;
}

}  // namespace dh
