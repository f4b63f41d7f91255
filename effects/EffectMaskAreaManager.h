#pragma once
// Feeds the world rectangle of a target into the clip area ("_AreaMinX", "_AreaMaxX",
// "_AreaMinY", "_AreaMaxY") of the masked materials below it: the UI images' materials
// (Image) or the renderers' own materials (Particle), collected on first use.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace dh {

class EffectMaskAreaManager : public engine::Component {
  public:
    enum class MaskType : int32_t { Particle = 1, Image = 2 };

    MaskType EffectMaskType = MaskType::Particle;
    std::vector<std::shared_ptr<engine::Material>> materials;

    // Nothing unless targetTrans is a UI rectangle.
    void SetMaskArea(engine::Transform* targetTrans);

  private:
    void CollectMaterials();

    bool collected_ = false;
};

}  // namespace dh
