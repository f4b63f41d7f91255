#pragma once
// Lets an animation drive material properties of a UI image or rich text: the animation writes
// them into the property block of a hidden mesh renderer on the same object, and after every
// regular step the listed properties are copied from that block into private copies of the
// image's material and the rich text's font material.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"

namespace dh {

class ImageMaterialCtrl : public engine::Component {
  public:
    struct Data {
        std::string name;
        std::string type;  // "Color", "Float", "Range", "Vector" or "Texture"
        bool enable = true;
    };

    std::shared_ptr<engine::Material> m_SourceMat;
    std::vector<Data> Property;
    std::shared_ptr<engine::Material> m_TargetMat;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::RichTextLabel> m_RichText;
    engine::Ref<engine::Graphic> m_maskableGraphic;
    std::shared_ptr<engine::Material> m_ImageMat;
    engine::Ref<engine::MeshRenderer> m_MeshRenderer;

  protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override { Restore(); }
    void OnDestroy() override { Restore(); }

  private:
    void TakeSourceMaterial();
    void MakeCopies();
    void CopyProperties(engine::Material& target) const;
    void Restore();

    std::unique_ptr<engine::MaterialPropertyBlock> m_MaterialPropertyBlock;
    std::shared_ptr<engine::Material> fontMat_;
};

}  // namespace dh
