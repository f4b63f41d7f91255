/*
 * Applies the configured sorting on each enable, so later field changes wait for the next one;
 * without a renderer nothing happens.
 */
#include "effects/MeshRendererSortingLayer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace dh {

void MeshRendererSortingLayer::OnEnable() {
    auto* renderer = GetGameObject().GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    renderer->SetSortingLayerName(sortingLayerName);
    renderer->SetSortingOrder(sortingOrder);
}

}  // namespace dh
