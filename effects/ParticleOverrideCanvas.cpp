/*
 * Detects a new parent by comparing it with the remembered one each LateUpdate, then passes the
 * canvas's sorting to the particle renderers.
 */
#include "effects/ParticleOverrideCanvas.h"

#include "effects/HierarchyComponents.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"

namespace dh {
namespace {

engine::GameObject* ParentObject(const engine::Transform& t) {
    return t.Parent() ? &t.Parent()->GetGameObject() : nullptr;
}

}  // namespace

void ParticleOverrideCanvas::Awake() {
    // Only remembers the parent: an effect created under a canvas keeps its own sorting until it
    // is moved.
    parent_ = ParentObject(GetTransform());
}

void ParticleOverrideCanvas::LateUpdate() {
    engine::GameObject* parent = ParentObject(GetTransform());
    if (parent == parent_.Get()) return;
    parent_ = parent;
    OnTransformParentChanged();
}

void ParticleOverrideCanvas::OnTransformParentChanged() {
    auto* canvas = parent_ ? parent_->GetComponentInParent<engine::Canvas>() : nullptr;
    // Outside a canvas the renderers keep the sorting they last had.
    if (!canvas) return;
    for (auto* r : ComponentsInChildren<engine::ParticleSystemRenderer>(GetGameObject(), true)) {
        if (!r->Enabled() && !isContainDisable) continue;
        r->SetSortingLayerName(canvas->SortingLayerName());
        r->SetSortingOrder(canvas->SortingOrder());
    }
}

}  // namespace dh
