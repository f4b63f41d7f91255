/*
 * Switches between live capture objects and a mesh that shows their captured picture.
 * FindSceneObjects supplies the camera, event parent and canvas the shot relies on; TakeTexture
 * then shoots under EventParent, moves back under Parent and leaves the mesh shown, while
 * EndProjection sets the opposite state. Disable and destroy both run EndProjection, which can be
 * repeated because it only sets fixed states.
 */
#include "effects/CaptureTextureToMesh.h"

namespace dh {

void CaptureTextureToMesh::Awake() {
    CapturePng::Awake();
    m_Block = std::make_unique<engine::MaterialPropertyBlock>();
    if (engine::Transform* parent = GetTransform().Parent()) Parent = &parent->GetGameObject();
    FindSceneObjects();
}

void CaptureTextureToMesh::OnEnable() {
    if (!m_Block) m_Block = std::make_unique<engine::MaterialPropertyBlock>();
    if (!Parent)
        if (engine::Transform* parent = GetTransform().Parent()) Parent = &parent->GetGameObject();
    // Authored fields arrive after creation: look the scene objects up again when missing.
    if (!captureCamera || (!EventParent && !EventParentName.empty())) FindSceneObjects();
}

void CaptureTextureToMesh::FindSceneObjects() {
    if (!captureCamera)
        if (engine::GameObject* go = engine::GameObject::Find(kCaptureCameraPath))
            captureCamera = go->GetComponent<engine::Camera>();
    if (EventParentName.empty()) return;
    // A name takes precedence over an EventParent assigned earlier, and the canvas is read from
    // the object directly above the one found.
    EventParent = engine::GameObject::Find(kEventParentRoot + EventParentName);
    if (engine::GameObject* parent = EventParent.Get())
        if (engine::Transform* above = parent->GetTransform().Parent())
            parentCanvas = above->GetGameObject().GetComponent<engine::Canvas>();
}

void CaptureTextureToMesh::SetCaptureObjsActive(bool active) {
    for (const auto& object : CaptureObjs)
        if (engine::GameObject* go = object.Get()) go->SetActive(active);
}

void CaptureTextureToMesh::SetMeshShown(bool shown) {
    if (engine::MeshRenderer* mesh = m_mesh.Get()) mesh->GetGameObject().SetActive(shown);
}

void CaptureTextureToMesh::TakeTexture() {
    if (engine::GameObject* eventParent = EventParent.Get())
        GetTransform().SetParent(&eventParent->GetTransform());
    SetCaptureObjsActive(true);
    SetMeshShown(false);
    // Has to run between the two moves, while the capture objects are active and the mesh is
    // hidden and so stays out of its own picture.
    tex = CombineTexture();
    if (engine::GameObject* parent = Parent.Get())
        GetTransform().SetParent(&parent->GetTransform());
    SetCaptureObjsActive(false);
    SetMeshShown(true);
    engine::MeshRenderer* mesh = m_mesh.Get();
    if (!mesh || !tex) return;
    if (!m_Block) m_Block = std::make_unique<engine::MaterialPropertyBlock>();
    // Starts from the renderer's current block so that writing it back changes only the texture.
    mesh->GetPropertyBlock(*m_Block);
    m_Block->SetTexture("_MainTex", tex);
    mesh->SetPropertyBlock(*m_Block);
}

void CaptureTextureToMesh::EndProjection() {
    if (m_Block) {
        // Writing the emptied block to the renderer drops the texture override.
        m_Block->Clear();
        if (engine::MeshRenderer* mesh = m_mesh.Get()) mesh->SetPropertyBlock(*m_Block);
    }
    SetCaptureObjsActive(true);
    SetMeshShown(false);
}

}  // namespace dh
