#pragma once
// Projects a capture of part of the UI onto a mesh in the scene: the capture object moves under
// the event parent for the shot (with the capture objects shown and the mesh hidden), and the
// texture becomes the mesh's "_MainTex" through a property block. Disabling the component ends
// the projection: the block is removed, the capture objects are shown and the mesh hidden.
#include <memory>
#include <string>
#include <vector>

#include "effects/CapturePng.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"

namespace dh {

class CaptureTextureToMesh : public CapturePng {
  public:
    static constexpr const char* kCaptureCameraPath = "UIRoot/Capture/CaptureCamera";
    static constexpr const char* kEventParentRoot =
        "UIRoot/Capture/BackgroudLayer/UIBattlefield/Panel/";

    engine::Ref<engine::GameObject> Parent;
    engine::Ref<engine::GameObject> EventParent;
    std::string EventParentName;
    std::vector<engine::Ref<engine::GameObject>> CaptureObjs;
    std::shared_ptr<engine::Texture2D> tex;
    engine::Ref<engine::MeshRenderer> m_mesh;
    std::unique_ptr<engine::MaterialPropertyBlock> m_Block;

    // Shoots the capture rectangle at UI scale into `tex` and shows it on the mesh.
    void TakeTexture();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { EndProjection(); }
    void OnDestroy() override { EndProjection(); }

  private:
    // The camera and, for a named event parent, that parent and its canvas, from the scene.
    void FindSceneObjects();
    void SetCaptureObjsActive(bool active);
    void SetMeshShown(bool shown);
    void EndProjection();
};

}  // namespace dh
