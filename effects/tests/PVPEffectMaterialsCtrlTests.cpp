// The PvP dissolve: the card captured through the capture tree's camera, then shown as one
// image with its own copy of the dissolve material, the amount following m_Rongjie.
#include <gtest/gtest.h>

#include "effects/MinionVFXDissolve.h"
#include "effects/PVPEffectMaterialsCtrl.h"
#include "engine/camera/Camera.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/tests/UiTestScene.h"

namespace dh {
namespace {

using engine::GameObject;

// The object at that path below `root`, made (stretched over its parent) where missing.
GameObject* Path(engine::Transform& root, std::initializer_list<const char*> names) {
    // Goes down one name at a time, so paths with a common start share their objects: the Capture
    // object made by one call is found again by the later ones. With no names at all the result is
    // the root itself.
    engine::Transform* at = &root;
    for (const char* name : names) {
        engine::Transform* next = at->Find(name);
        if (!next) {
            auto* go = GameObject::Create(name);
            go->GetTransform().SetParent(at, false);
            engine::EnsureRectTransform(*go).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
            next = &go->GetTransform();
        }
        at = next;
    }
    return &at->GetGameObject();
}

// Builds two parallel trees under one canvas: the live InfoLayer/UIDragParent/Panel and the same
// path again below Capture, next to the capture camera. The card starts under the live panel with
// a plain red 20 x 20 image, which gives the captured picture a known size and colour.
class PVPEffectMaterialsCtrlTest : public test::EngineFixture {
  protected:
    PVPEffectMaterialsCtrlTest() {
        engine::Device::SetScreenSize(200, 100);
        auto* root = test::MakeCanvas("UIRoot");
        panel = Path(root->GetTransform(), {"InfoLayer", "UIDragParent", "Panel"});
        auto* captureRoot = Path(root->GetTransform(), {"Capture"});
        captureRoot->AddComponent<engine::Canvas>();
        capturePanel =
            Path(root->GetTransform(), {"Capture", "InfoLayer", "UIDragParent", "Panel"});
        Path(root->GetTransform(), {"Capture", "CaptureCamera"})->AddComponent<engine::Camera>();

        card = GameObject::Create("Card");
        // Inactive while the components are added, so that the effect material and the RoreZOR
        // flag are set before activation runs any of them.
        card->SetActive(false);
        card->GetTransform().SetParent(&panel->GetTransform(), false);
        engine::EnsureRectTransform(*card).SetSizeDelta({20, 20});
        auto* art = test::MakeRect(card->GetTransform(), "root", 0, 0, 20, 20);
        art->AddComponent<engine::Image>()->SetColor({1, 0, 0, 1});
        ctrl = card->AddComponent<PVPEffectMaterialsCtrl>();
        dissolveMaterial = std::make_shared<engine::Material>("PvP Dissolve");
        ctrl->m_effectMaterials = {dissolveMaterial};
        animator = card->AddComponent<engine::Animator>();
        dissolve = card->AddComponent<MinionVFXDissolve>();
        dissolve->RoreZOR = true;
        card->SetActive(true);
        // Switched off after activation, so each test starts from the idle state and Play has to
        // turn the controller on itself.
        ctrl->SetEnabled(false);
        animator->SetEnabled(false);
    }

    GameObject *panel = nullptr, *capturePanel = nullptr, *card = nullptr;
    PVPEffectMaterialsCtrl* ctrl = nullptr;
    engine::Animator* animator = nullptr;
    MinionVFXDissolve* dissolve = nullptr;
    std::shared_ptr<engine::Material> dissolveMaterial;
};

TEST_F(PVPEffectMaterialsCtrlTest, PlayCapturesTheCardAndShowsItWithAPrivateDissolveMaterial) {
    // Nothing has been played yet: activating the card must already have prepared the capture
    // component, the combined image and both parent panels.
    ASSERT_TRUE(ctrl->capturePng);
    ASSERT_TRUE(ctrl->m_CombineImage);
    EXPECT_EQ(ctrl->m_CombineImage->GetGameObject().Name(), "CombineItem");
    EXPECT_EQ(ctrl->m_CombineImage->GetRectTransform().SizeDelta(), glm::vec2(20, 20));
    EXPECT_EQ(ctrl->Parent.Get(), panel);
    EXPECT_EQ(ctrl->EventParent.Get(), capturePanel);

    int completed = 0;
    // No frame is stepped between this call and the checks below, so the capture and the swap to
    // the combined image have to be done by the time Play returns.
    dissolve->Play([&] { ++completed; });
    ASSERT_TRUE(ctrl->captureTexture);
    EXPECT_EQ(ctrl->captureTexture->Width(), 20);
    // The centre of the 20 x 20 capture must be opaque red, the colour of the card's image, with
    // the channels packed as red, green, blue, alpha.
    EXPECT_EQ(ctrl->captureTexture->GetPixel(10, 10), 0xFF0000FFu);
    // The card has to be back under its live panel once captured; left in the capture tree it
    // would be gone from the real screen.
    EXPECT_EQ(card->GetTransform().Parent(), &panel->GetTransform());
    EXPECT_FALSE(ctrl->CaptureObj->ActiveSelf());
    EXPECT_TRUE(ctrl->m_CombineImage->GetGameObject().ActiveSelf());
    EXPECT_EQ(ctrl->m_CombineImage->GetSprite()->texture, ctrl->captureTexture);
    // At this point the image still uses the shared material itself; the private copy appears with
    // the next frame.
    EXPECT_EQ(ctrl->m_CombineImage->GetMaterial(), dissolveMaterial);

    ctrl->m_Rongjie = 0.4f;
    Step();
    const auto own = ctrl->m_CombineImage->GetMaterial();
    EXPECT_NE(own, dissolveMaterial);
    // The value is read only after a second frame, so the test asks that the amount reach the copy
    // within two frames, not in the one that creates it.
    Step();
    EXPECT_FLOAT_EQ(own->GetFloat("_Rongjie"), 0.4f);
    // The shared material must stay untouched, since a value written there would show in
    // everything else that uses it.
    EXPECT_FALSE(dissolveMaterial->HasProperty("_Rongjie"));

    // Disabling undoes the visual state, with the amount back at 0, the original shown again and
    // the material released, but it does not count as completion. The callback runs only on
    // Finish.
    dissolve->Disable();
    EXPECT_FALSE(ctrl->Enabled());
    EXPECT_FLOAT_EQ(ctrl->m_Rongjie, 0);
    EXPECT_TRUE(ctrl->CaptureObj->ActiveSelf());
    EXPECT_FALSE(ctrl->m_CombineImage->GetGameObject().ActiveSelf());
    EXPECT_EQ(ctrl->m_CombineImage->GetMaterial(), nullptr);
    EXPECT_EQ(completed, 0);
    dissolve->Finish();
    EXPECT_EQ(completed, 1);
}

// The controller this dissolve waits for never loads. Completion must still be reported, or a
// caller waiting on the callback would hang.
TEST_F(PVPEffectMaterialsCtrlTest, ProfileDissolveWhoseControllerDoesNotArriveFinishes) {
    int completed = 0;
    dissolve->Play([&] { ++completed; }, 2);
    EXPECT_TRUE(ctrl->Enabled());
    EXPECT_TRUE(StepUntil([&] { return completed == 1; }, 5));
    // Exactly one error is expected, however many frames were spent waiting.
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error,
                              "MinionVFXDissolve: the animator controller "
                              "UI/Ani/Fx_Zzq_Common_FuZhuo01_PVP.controller did not arrive"),
              1u);
}

}  // namespace
}  // namespace dh
