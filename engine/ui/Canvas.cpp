#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"

namespace dh::engine {
namespace {

Canvas* ActiveCanvasOf(const GameObject& go) {
    auto* canvas = go.GetComponent<Canvas>();
    return canvas && canvas->Enabled() ? canvas : nullptr;
}

// Depth-first over active objects: the canvases that start batches, in hierarchy order.
void CollectBatches(const GameObject& go, std::vector<Canvas*>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (Canvas* c = ActiveCanvasOf(go); c && c->IsSortingBatch()) out.push_back(c);
    for (Transform* child : go.GetTransform().Children())
        CollectBatches(child->GetGameObject(), out);
}

void CollectGraphics(const GameObject& go, bool isBatchRoot, std::vector<Graphic*>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (Canvas* c = ActiveCanvasOf(go); !isBatchRoot && c && c->IsSortingBatch()) return;
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->Enabled()) out.push_back(g);
    for (Transform* child : go.GetTransform().Children())
        CollectGraphics(child->GetGameObject(), false, out);
}

}  // namespace

void Canvas::Awake() {
    EnsureRectTransform(GetGameObject());
    ApplyScreenLayout();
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
    CollectGraphics(GetGameObject(), true, out);
    return out;
}

std::vector<Canvas*> Canvas::BatchesInDrawOrder() {
    std::vector<Canvas*> batches;
    Engine& engine = Engine::Current();
    for (Scene* scene : {&engine.ActiveScene(), &engine.SurvivingScene()})
        for (GameObject* root : scene->GetRootGameObjects()) CollectBatches(*root, batches);
    std::stable_sort(batches.begin(), batches.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortingOrder() < b->SortingOrder();
    });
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

void Canvas::UpdateScreenLayouts() {
    for (Canvas* c : Engine::Current().FindObjectsOfType<Canvas>())
        if (c->IsRootCanvas()) c->ApplyScreenLayout();
}

}  // namespace dh::engine
