#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"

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
