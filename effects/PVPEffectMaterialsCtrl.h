#pragma once
// The PvP dissolve of a card: the card is captured into a texture through the capture camera
// (moved for the shot under the capture tree's copy of its parent), then shown as one image
// ("CombineItem") with a dissolve material whose "_Rongjie" follows m_Rongjie every frame.
// Its parts are found when it is created (RefreshParent).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/CapturePng.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace dh {

class PVPEffectMaterialsCtrl : public engine::Component {
  public:
    engine::Ref<CapturePng> capturePng;
    engine::Ref<engine::GameObject> captureRectTrans;
    engine::Ref<engine::GameObject> Parent;
    std::array<std::string, 2> ParentPath{"UIRoot/InfoLayer/UIDragParent/Panel",
                                          "UIRoot/BackgroudLayer/UIBattlefield/Panel/BattlePos"};
    engine::Ref<engine::GameObject> EventParent;
    std::array<std::string, 2> EventParentPath{
        "UIRoot/Capture/InfoLayer/UIDragParent/Panel",
        "UIRoot/Capture/BackgroudLayer/UIBattlefield/Panel/BattlePos"};
    engine::Ref<engine::GameObject> CaptureObj;
    engine::Ref<engine::Image> m_CombineImage;
    std::shared_ptr<engine::Texture2D> captureTexture;
    float m_Rongjie = 0;
    std::vector<std::shared_ptr<engine::Material>> m_effectMaterials;
    int32_t MatId = 0;

    void RefreshParent();
    void UpdateCaptureTexture() {
        GetParentAndCamera();
        GetTexture();
    }
    void GetParentAndCamera();
    void GetTexture();
    // Shows the captured object again and hides the combined image.
    void ResetActive();

  protected:
    void Awake() override { RefreshParent(); }
    void LateUpdate() override;
    void OnDisable() override { Clear(); }
    void OnDestroy() override { Clear(); }

  private:
    // m_effectMaterials[MatId], or null (logged once) when MatId is out of range.
    std::shared_ptr<engine::Material> EffectMaterial();
    void Clear();

    bool reportedMatId_ = false;
};

}  // namespace dh
