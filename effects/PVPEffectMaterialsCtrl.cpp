/*
 * Swaps a live card for a picture of itself that can be dissolved. RefreshParent prepares the
 * capture component and a hidden "CombineItem" image; UpdateCaptureTexture finds the parents and
 * camera for the current MatId, then takes the shot and shows the image. LateUpdate gives that
 * image its own material copy and feeds it m_Rongjie. Disabling or destroying brings the card's
 * own content back.
 */
#include "effects/PVPEffectMaterialsCtrl.h"

#include "core/LogUtility.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Sprite.h"

namespace dh {
namespace {

engine::GameObject* ChildNamed(engine::GameObject& go, const char* name) {
    engine::Transform* t = go.GetTransform().Find(name);
    return t ? &t->GetGameObject() : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace

// Can be repeated: an existing capture component, "CombineItem" child and image are reused instead
// of added twice.
void PVPEffectMaterialsCtrl::RefreshParent() {
    capturePng = GetGameObject().GetComponent<CapturePng>();
    if (!capturePng) capturePng = GetGameObject().AddComponent<CapturePng>();
    CaptureObj = ChildNamed(GetGameObject(), "root");
    // Without a chosen rectangle the object's own is captured, and the combined image takes the
    // same size.
    engine::GameObject* rectObject = captureRectTrans ? captureRectTrans.Get() : &GetGameObject();
    capturePng->captureRectTrans = rectObject;
    engine::GameObject* combine = ChildNamed(GetGameObject(), "CombineItem");
    if (!combine) {
        combine = engine::GameObject::Create("CombineItem");
        combine->GetTransform().SetParent(&GetTransform(), false);
    }
    m_CombineImage = combine->GetComponent<engine::Image>();
    if (!m_CombineImage) m_CombineImage = combine->AddComponent<engine::Image>();
    auto& rect = engine::EnsureRectTransform(*combine);
    rect.SetLocalPosition(glm::vec3(0));
    rect.SetLocalScale(glm::vec3(1));
    rect.SetSizeDelta(engine::EnsureRectTransform(*rectObject).SizeDelta());
    combine->SetActive(false);
    GetParentAndCamera();
}

void PVPEffectMaterialsCtrl::GetParentAndCamera() {
    // MatId 2 selects the second pair of paths and every other value the first, so the lookup must
    // be repeated after MatId changes.
    const size_t k = MatId == 2 ? 1 : 0;
    Parent = engine::GameObject::Find(ParentPath[k]);
    EventParent = engine::GameObject::Find(EventParentPath[k]);
    if (!capturePng) return;
    engine::Transform* eventParentParent =
        EventParent ? EventParent->GetTransform().Parent() : nullptr;
    capturePng->SetParentCanvas(
        eventParentParent ? eventParentParent->GetGameObject().GetComponent<engine::Canvas>()
                          : nullptr);
    engine::GameObject* camera = engine::GameObject::Find("UIRoot/Capture/CaptureCamera");
    capturePng->captureCamera = camera ? camera->GetComponent<engine::Camera>() : nullptr;
}

void PVPEffectMaterialsCtrl::GetTexture() {
    // With a part missing nothing moves, and any earlier capture stays.
    if (!EventParent || !Parent || !capturePng) return;
    GetTransform().SetParent(&EventParent->GetTransform(), false);
    // The content must be visible and the combined image hidden during the shot, or an old picture
    // would be captured with it.
    SetActive(CaptureObj, true);
    if (m_CombineImage) m_CombineImage->GetGameObject().SetActive(false);
    captureTexture = capturePng->CombineTexture();
    // The card ends up under the parent found by path, whichever parent it had before the shot.
    GetTransform().SetParent(&Parent->GetTransform(), false);
    SetActive(CaptureObj, false);
    if (m_CombineImage) m_CombineImage->GetGameObject().SetActive(true);
    if (!m_CombineImage || !captureTexture) return;
    // Assigns the shared material itself, which LateUpdate recognises and replaces with a copy.
    m_CombineImage->SetMaterial(EffectMaterial());
    // The whole texture, pivot in the middle, 100 pixels a unit (the sprite stand-in keeps no
    // pivot or density of its own).
    m_CombineImage->SetSprite(engine::Sprite::Create(captureTexture));
}

void PVPEffectMaterialsCtrl::ResetActive() {
    SetActive(CaptureObj, true);
    if (m_CombineImage) m_CombineImage->GetGameObject().SetActive(false);
}

std::shared_ptr<engine::Material> PVPEffectMaterialsCtrl::EffectMaterial() {
    if (MatId >= 0 && MatId < static_cast<int32_t>(m_effectMaterials.size()))
        return m_effectMaterials[MatId];
    // The flag is not cleared again, so later invalid values of MatId go unlogged; this keeps
    // LateUpdate from logging each frame.
    if (!reportedMatId_) {
        reportedMatId_ = true;
        LogUtility::LogError("PVPEffectMaterialsCtrl on \"" + GetGameObject().Name() +
                             "\": no effect material " + std::to_string(MatId));
    }
    return nullptr;
}

void PVPEffectMaterialsCtrl::LateUpdate() {
    if (!m_CombineImage) return;
    const auto shared = EffectMaterial();
    const auto& current = m_CombineImage->GetMaterial();
    // The frame that finds the shared material only swaps in a copy; "_Rongjie" is written from
    // the next frame on. The shared material is thus left unchanged for other cards.
    if (shared && current == shared)
        m_CombineImage->SetMaterial(engine::Material::Instantiate(*shared));
    else if (current)
        current->SetFloat("_Rongjie", m_Rongjie);
}

void PVPEffectMaterialsCtrl::Clear() {
    m_Rongjie = 0;
    captureTexture = nullptr;
    ResetActive();
    // Drops the copy, so the next capture starts from the shared material again.
    if (m_CombineImage) m_CombineImage->SetMaterial(nullptr);
}

}  // namespace dh
