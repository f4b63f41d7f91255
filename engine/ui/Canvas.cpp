#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"

namespace dh::engine {
namespace {

// The enabled canvases of an engine.
struct EnabledCanvases {
    std::vector<Canvas*> list;
};

EnabledCanvases& EnabledCanvasList() {
    return Services::Current().Get<EnabledCanvases>();
}

// The objects of the enabled canvases that start batches.
std::vector<const GameObject*> BatchOwners() {
    std::vector<const GameObject*> owners;
    for (const Canvas* c : EnabledCanvasList().list)
        if (c->IsSortingBatch()) owners.push_back(&c->GetGameObject());
    return owners;
}

// Where an object stands in the hierarchy: its scene (active first), its root's place among
// the roots, then its sibling index at every level down to it.
std::vector<int> HierarchyKey(const GameObject& go) {
    std::vector<int> key;
    for (const Transform* t = &go.GetTransform(); t->Parent(); t = t->Parent())
        key.push_back(t->GetSiblingIndex());
    const Transform* root = &go.GetTransform();
    while (root->Parent()) root = root->Parent();
    Engine& engine = Engine::Current();
    const GameObject& rootObject = root->GetGameObject();
    const Scene* scene = rootObject.GetScene();
    static const std::vector<GameObject*> kNoRoots;
    const auto& roots = scene ? scene->GetRootGameObjects() : kNoRoots;
    key.push_back(
        static_cast<int>(std::find(roots.begin(), roots.end(), &rootObject) - roots.begin()));
    key.push_back(scene == &engine.ActiveScene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
    return key;
}

// Depth-first over active objects; a nested batch is left to itself.
void CollectGraphics(const GameObject& go, bool isBatchRoot,
                     const std::vector<const GameObject*>& owners, std::vector<Graphic*>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (!isBatchRoot && std::find(owners.begin(), owners.end(), &go) != owners.end()) return;
    for (const auto& c : go.Components())  // no list per object: this runs every frame
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !c->IsDestroying() && g->Enabled())
            out.push_back(g);
    for (Transform* child : go.GetTransform().Children())
        CollectGraphics(child->GetGameObject(), false, owners, out);
}

// The local matrix as Transform composes it (rotation, scale per axis, then position), so the
// products down the tree are LocalToWorldMatrix() to the bit.
glm::mat4 LocalMatrix(const Transform& t) {
    glm::mat4 local = glm::mat4_cast(t.LocalRotation());
    for (int i = 0; i < 3; ++i) local[i] *= t.LocalScale()[i];
    local[3] = glm::vec4(t.LocalPosition(), 1.0f);
    return local;
}

// The rectangle as RectTransform::GetRect makes it, from the parent's rectangle.
Rect RectIn(const Rect& parent, const RectTransform& r) {
    const glm::vec2 size = parent.Size() * (r.AnchorMax() - r.AnchorMin()) + r.SizeDelta();
    return {-r.Pivot().x * size.x, -r.Pivot().y * size.y, size.x, size.y};
}

// The axis-aligned bounds of the rectangle's world corners.
ScreenBox BoxOf(const glm::mat4& world, const Rect& r) {
    auto at = [&world](float x, float y) { return glm::vec2(world * glm::vec4(x, y, 0, 1)); };
    const glm::vec2 corners[] = {at(r.x, r.y), at(r.x, r.y + r.height),
                                 at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
    ScreenBox box{corners[0], corners[0]};
    for (const glm::vec2& c : corners) {
        box.min = glm::min(box.min, c);
        box.max = glm::max(box.max, c);
    }
    return box;
}

// Where an object is: its matrix, its rectangle (empty for a plain transform, as children
// anchored to it see it), whether it has one, and the clip of the rect masks above it.
struct Placement {
    glm::mat4 world;
    Rect rect;
    bool isRect;
    std::optional<ScreenBox> clip;
};

std::optional<ScreenBox> Clipped(const std::optional<ScreenBox>& clip, const ScreenBox& box) {
    return clip ? clip->Intersect(box) : box;
}

bool ClipsAt(const Component& c, const Placement& at) {
    const auto* mask = dynamic_cast<const RectMask2D*>(&c);
    return mask && at.isRect && mask->IsActiveAndEnabled();
}

Placement PlacementOf(const Transform& t, const Placement& parent) {
    const auto* rect = dynamic_cast<const RectTransform*>(&t);
    return {parent.world * LocalMatrix(t), rect ? RectIn(parent.rect, *rect) : Rect{},
            rect != nullptr, parent.clip};
}

// CollectGraphics with each graphic's placement; one look at each component (a rect mask
// clips the graphics of its own object too).
void PlaceGraphics(const GameObject& go, bool isBatchRoot, Placement at,
                   const std::vector<const GameObject*>& owners, std::vector<PlacedGraphic>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (!isBatchRoot && std::find(owners.begin(), owners.end(), &go) != owners.end()) return;
    const size_t first = out.size();
    std::optional<ScreenBox> box;
    if (at.isRect) box = BoxOf(at.world, at.rect);
    bool masked = false;
    for (const auto& c : go.Components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (!c->IsDestroying() && g->Enabled())
                out.push_back({g, box ? *box : g->ScreenRect(), at.clip});
        } else if (!masked && ClipsAt(*c, at)) {
            masked = true;
        }
    }
    if (masked) {
        at.clip = Clipped(at.clip, *box);
        for (size_t i = first; i < out.size(); ++i) out[i].clip = at.clip;
    }
    for (Transform* child : go.GetTransform().Children())
        PlaceGraphics(child->GetGameObject(), false, PlacementOf(*child, at), owners, out);
}

// The batch root's own placement, the rect masks above it included.
Placement RootPlacement(const Transform& root) {
    const auto* rect = dynamic_cast<const RectTransform*>(&root);
    Placement at{root.LocalToWorldMatrix(), rect ? rect->GetRect() : Rect{}, rect != nullptr,
                 std::nullopt};
    for (const Transform* t = root.Parent(); t; t = t->Parent()) {
        const auto* up = dynamic_cast<const RectTransform*>(t);
        const auto* mask = t->GetGameObject().GetComponent<RectMask2D>();
        if (up && mask && mask->IsActiveAndEnabled())
            at.clip = Clipped(at.clip, BoxOf(t->LocalToWorldMatrix(), up->GetRect()));
    }
    return at;
}

}  // namespace

void Canvas::Awake() {
    EnsureRectTransform(GetGameObject());
    ApplyScreenLayout();
}

void Canvas::OnEnable() {
    EnabledCanvasList().list.push_back(this);
    ApplyScreenLayout();
}

void Canvas::OnDisable() {
    std::erase(EnabledCanvasList().list, this);
}

bool Canvas::IsRootCanvas() const {
    const Transform* parent = GetTransform().Parent();
    return !parent || !parent->GetGameObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::ScaleFactor() {
    Canvas* root = RootCanvas();
    auto* scaler = root->GetGameObject().GetComponent<CanvasScaler>();
    const glm::vec2 screen(Device::ScreenWidth(), Device::ScreenHeight());
    return scaler ? scaler->ComputeScaleFactor(screen) : 1.0f;
}

void Canvas::ApplyScreenLayout() {
    if (!IsRootCanvas()) return;
    RectTransform& rect = EnsureRectTransform(GetGameObject());
    const glm::vec2 screen(Device::ScreenWidth(), Device::ScreenHeight());
    const float scale = ScaleFactor();
    const glm::vec2 size = screen / scale;
    if (rect.SizeDelta() == size && rect.LocalScale() == glm::vec3(scale, scale, 1) &&
        rect.AnchoredPosition() == screen * 0.5f)
        return;
    rect.SetLocalScale({scale, scale, 1});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetLayout({0, 0}, {0, 0}, size, screen * 0.5f);
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    CollectGraphics(GetGameObject(), true, BatchOwners(), out);
    return out;
}

std::vector<PlacedGraphic> Canvas::PlacedGraphicsInDrawOrder() const {
    std::vector<PlacedGraphic> out;
    PlaceGraphics(GetGameObject(), true, RootPlacement(GetTransform()), BatchOwners(), out);
    return out;
}

// The enabled batch canvases by sorting order, equal orders in hierarchy order.
std::vector<Canvas*> Canvas::BatchesInDrawOrder() {
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    for (Canvas* c : EnabledCanvasList().list)
        if (c->IsSortingBatch()) keyed.emplace_back(HierarchyKey(c->GetGameObject()), c);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second->SortingOrder() != b.second->SortingOrder())
            return a.second->SortingOrder() < b.second->SortingOrder();
        return a.first < b.first;
    });
    std::vector<Canvas*> batches;
    for (const auto& [key, c] : keyed) batches.push_back(c);
    return batches;
}

std::vector<Graphic*> Canvas::AllGraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (Canvas* batch : BatchesInDrawOrder()) {
        auto graphics = batch->GraphicsInDrawOrder();
        out.insert(out.end(), graphics.begin(), graphics.end());
    }
    return out;
}

// Canvases that are not enabled draw nothing: they are laid out when they come back.
void Canvas::UpdateScreenLayouts() {
    for (Canvas* c : EnabledCanvasList().list)
        if (c->IsRootCanvas()) c->ApplyScreenLayout();
}

}  // namespace dh::engine
