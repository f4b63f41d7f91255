/*
 * Passes the world bounds of a rectangle to the materials below this object as area limits. The
 * first SetMaskArea call with a valid rectangle collects the materials and later calls reuse that
 * list.
 */
#include "effects/EffectMaskAreaManager.h"

#include "effects/HierarchyComponents.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

namespace dh {

void EffectMaskAreaManager::CollectMaterials() {
    // Set even if nothing is found, so children or materials added afterwards are not picked up.
    collected_ = true;
    if (EffectMaskType == MaskType::Image) {
        for (auto* image : ComponentsInChildren<engine::Image>(GetGameObject(), true)) {
            auto m = image->GetMaterial();
            // Images without a material of their own each get a new one here, so the limits are
            // not written to the default material.
            if (!m || m->Name() == "Default UI Material") {
                auto shader = engine::Shader::Find("Hidden/UIMaskShader");
                if (!shader) continue;
                m = std::make_shared<engine::Material>(shader);
                image->SetMaterial(m);
            }
            materials.push_back(m);
        }
    } else {
        for (auto* renderer : ComponentsInChildren<engine::Renderer>(GetGameObject(), true))
            if (auto m = renderer->GetMaterial()) materials.push_back(m);
    }
}

void EffectMaskAreaManager::SetMaskArea(engine::Transform* targetTrans) {
    auto* rect = dynamic_cast<engine::RectTransform*>(targetTrans);
    if (!rect) return;
    const auto corners = rect->GetWorldCorners();
    if (!collected_) CollectMaterials();
    const bool image = EffectMaskType == MaskType::Image;
    // For images the area is widened unevenly: x from 100 to 300 becomes 88 to 332. Other
    // renderers use the exact corners.
    const float lower = image ? 12.0f : 0.0f, raise = image ? 32.0f : 0.0f;
    for (const auto& m : materials) {
        m->SetFloat("_AreaMinX", corners[0].x - lower);
        m->SetFloat("_AreaMaxX", corners[2].x + raise);
        m->SetFloat("_AreaMinY", corners[0].y - lower);
        m->SetFloat("_AreaMaxY", corners[2].y + raise);
    }
}

}  // namespace dh
