/*
 * Prepares a mesh and hands it to the capture component, with GenTex starting a projection and
 * Recover ending it. GenTex stores the renderer, fits it, enables the capture and shoots, in that
 * order. Init or an outside assignment has to set m_captureTextureToMesh first, since both calls
 * do nothing without it.
 */
#include "effects/CaptureTextureToMeshCtrl.h"

#include "engine/ui/Canvas.h"

namespace dh {

void CaptureTextureToMeshCtrl::Init() {
    if (!m_captureTextureToMesh)
        m_captureTextureToMesh = GetGameObject().GetComponentInChildren<CaptureTextureToMesh>(true);
}

void CaptureTextureToMeshCtrl::GenTex(engine::GameObject* o, const std::string&) {
    CaptureTextureToMesh* capture = m_captureTextureToMesh.Get();
    if (!o || !capture) return;
    capture->m_mesh = o->GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* mesh = capture->m_mesh.Get()) FitMesh(*mesh, *capture);
    // Enabling comes before the shot so that OnEnable can look up a missing camera.
    capture->SetEnabled(true);
    capture->TakeTexture();
}

void CaptureTextureToMeshCtrl::FitMesh(engine::MeshRenderer& mesh,
                                       const CaptureTextureToMesh& capture) {
    if (engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>())
        mesh.SetSortingOrder(canvas->SortingOrder() + 1);
    const engine::GameObject* area = capture.captureRectTrans.Get();
    const auto* rect =
        area ? dynamic_cast<const engine::RectTransform*>(&area->GetTransform()) : nullptr;
    if (!rect) return;
    engine::Transform& t = mesh.GetTransform();
    const engine::Rect r = rect->GetRect();
    // A 200 x 100 rectangle at scale 0.5, for a mesh whose parent is scaled 2, gives 50 x 25. The
    // division cancels the direct parent's local scale, not those further up.
    glm::vec3 scale = glm::vec3(r.width, r.height, t.LocalScale().z) * rect->LocalScale().x;
    if (engine::Transform* parent = t.Parent()) scale /= parent->LocalScale();
    t.SetLocalScale(scale);
}

void CaptureTextureToMeshCtrl::Recover() {
    if (CaptureTextureToMesh* capture = m_captureTextureToMesh.Get()) capture->SetEnabled(false);
}

}  // namespace dh
