#pragma once
// Drives a CaptureTextureToMesh: GenTex fits the mesh of an object to the capture rectangle,
// draws it just above the controller's canvas and projects a fresh capture onto it; Recover
// ends the projection.
#include <string>

#include "effects/CaptureTextureToMesh.h"

namespace dh {

class CaptureTextureToMeshCtrl : public engine::Component {
  public:
    engine::Ref<CaptureTextureToMesh> m_captureTextureToMesh;

    // Finds the capture component on this object or below it (inactive ones too) when unset.
    void Init();
    // Nothing unless `o` is a live scene object; `eventParentName` has no effect.
    void GenTex(engine::GameObject* o, const std::string& eventParentName = {});
    void Recover();

  private:
    void FitMesh(engine::MeshRenderer& mesh, const CaptureTextureToMesh& capture);
};

}  // namespace dh
