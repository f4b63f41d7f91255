/*
 * Works out where a graphic lies on screen, whether a point hits it and what mesh it draws. A hit
 * needs the screen box, the combined clip of the masks and the raycast filters all to agree. For
 * the mesh, the graphic shapes itself first, and the enabled modifiers then rework the result in
 * component order.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask2D.h"

namespace dh::engine {
namespace {

ScreenBox BoxOf(const RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    ScreenBox box{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const auto& c : corners) {
        box.min = glm::min(box.min, glm::vec2(c));
        box.max = glm::max(box.max, glm::vec2(c));
    }
    return box;
}

}  // namespace

ScreenBox ScreenBox::Intersect(const ScreenBox& o) const {
    // Boxes spanning 0..10 and 20..30 on one axis give min 20 and max 10: Empty is then true and
    // Contains accepts no point.
    return {glm::max(min, o.min), glm::min(max, o.max)};
}

Canvas* Graphic::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>();
}

ScreenBox Graphic::ScreenRect() const {
    return BoxOf(GetRectTransform());
}

std::optional<ScreenBox> Graphic::ClipBox() const {
    std::optional<ScreenBox> clip;
    // Starts at the graphic's own object, so a mask beside it clips it too. No value means
    // unclipped, unlike an empty box, which clips everything.
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        auto* mask = t->GetGameObject().GetComponent<RectMask2D>();
        if (!mask || !mask->IsActiveAndEnabled()) continue;
        const ScreenBox box = BoxOf(EnsureRectTransform(t->GetGameObject()));
        clip = clip ? clip->Intersect(box) : box;
    }
    return clip;
}

bool Graphic::RaycastWithin(glm::vec2 screen, const ScreenBox& box,
                            const std::optional<ScreenBox>& clip) const {
    if (!box.Contains(screen)) return false;
    if (clip && !clip->Contains(screen)) return false;
    for (const auto& c : GetGameObject().Components()) {
        const auto* filter = dynamic_cast<const IRaycastFilter*>(c.get());
        if (filter && c->Enabled() && !filter->IsRaycastLocationValid(screen)) return false;
    }
    return true;
}

bool Graphic::BuildMesh(UiMesh& mesh) const {
    mesh.Clear();
    bool shaped = PopulateMesh(mesh);
    for (const auto& c : GetGameObject().Components()) {
        auto* modifier = dynamic_cast<IMeshModifier*>(c.get());
        if (!modifier || !c->Enabled()) continue;
        // Only the first enabled modifier can need the quad; later ones rework what it left.
        if (!shaped) PopulateQuad(mesh);
        shaped = true;
        modifier->ModifyMesh(mesh);
    }
    return shaped;
}

void Graphic::PopulateQuad(UiMesh& mesh) const {
    const Rect r = GetRectTransform().GetRect();
    // Clamped before scaling because a channel of 1.2 would become 306, which does not fit a byte.
    const glm::u8vec4 c(glm::round(glm::clamp(Color(), 0.0f, 1.0f) * 255.0f));
    mesh.vertices = {{{r.x, r.y}, {0, 0}, c},
                     {{r.x, r.y + r.height}, {0, 1}, c},
                     {{r.x + r.width, r.y + r.height}, {1, 1}, c},
                     {{r.x + r.width, r.y}, {1, 0}, c}};
    mesh.indices = {0, 1, 2, 2, 3, 0};
}

}  // namespace dh::engine
