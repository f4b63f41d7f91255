/*
 * These tests check how effect components carry values into materials, and which material object
 * ends up holding them. One copies a chosen set of properties between two materials. One lets an
 * animation curve drive a renderer property and reads the result from the private copy shown by a
 * text label. One turns a target rectangle into area limits on the materials a mask manager
 * creates. Components in the animation test are configured while their object is inactive, because
 * activation is what starts them.
 */
#include <gtest/gtest.h>

#include "effects/EffectEx.h"
#include "effects/EffectMaskAreaManager.h"
#include "effects/ImageMaterialCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::GameObject;
using engine::Material;
using MaterialBridgeTest = test::EngineFixture;

TEST_F(MaterialBridgeTest, CopyDissovlePropertyCopiesTheDissolveValues) {
    Material target("Target"), mat("Mat");
    auto mask = std::make_shared<engine::Texture2D>(1, 1);
    target.SetTexture("_Mask", mask);
    target.SetVector("_DissolveTex_ST", {2, 2, 0.5f, 0});
    target.SetFloat("_SoftDissolve", 0.25f);
    target.SetFloat("_Vsp_Noise", 3);
    // Set on the source only to prove that the copy is selective; a wholesale copy would carry it
    // over and fail the last check.
    target.SetFloat("_Unrelated", 9);
    // The first argument receives the values and is returned by reference; the material called
    // target is the one being read.
    EXPECT_EQ(&EffectEx::CopyDissovleProperty(mat, target), &mat);
    EXPECT_EQ(mat.GetTexture("_Mask"), mask);
    EXPECT_EQ(mat.GetVector("_DissolveTex_ST"), glm::vec4(2, 2, 0.5f, 0));
    EXPECT_FLOAT_EQ(mat.GetFloat("_SoftDissolve"), 0.25f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_Vsp_Noise"), 3);
    EXPECT_FALSE(mat.HasProperty("_Unrelated"));
}

TEST_F(MaterialBridgeTest, AnimatedRendererPropertiesReachCopiesOfTheTextMaterial) {
    auto* go = GameObject::Create("Label");
    // Kept inactive until the curve, property list and target material are in place, so activation
    // finds a complete setup.
    go->SetActive(false);
    auto* label = go->AddComponent<engine::RichTextLabel>();
    auto source = std::make_shared<Material>("Font SDF");
    label->SetFontSharedMaterial(source);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    auto* animator = go->AddComponent<engine::Animator>();
    // The curve climbs from 0 to 1 over one second, so the animated value equals the elapsed time:
    // 0.5 after five frames of 0.1 and 0.7 after two more.
    animator->SetRuntimeAnimatorController(engine::AnimatorController::Parse(R"({"states": [
        {"name": "Glow", "curves": [{"property": "material._Rongjie", "keys": [[0, 0], [1, 1]]}]}]})")
                                               .Value());
    auto* ctrl = go->AddComponent<ImageMaterialCtrl>();
    // The entry flagged true must reach the copy, while the one flagged false must not even appear
    // there as a property.
    ctrl->Property = {{"_Rongjie", "Float", true}, {"_Off", "Float", false}};
    ctrl->m_TargetMat = std::make_shared<Material>("Dissolve");
    ctrl->m_TargetMat->SetFloat("_Dissolve", 1);
    go->SetActive(true);
    EXPECT_TRUE(renderer->ForceRenderingOff());

    StepFrames(5, 0.1);
    EXPECT_EQ(ctrl->m_SourceMat, source);
    // The renderer keeps the source material; only the label is switched to the copy, so the
    // shared font material is never the one written to.
    EXPECT_EQ(renderer->SharedMaterial(), source);
    const auto copy = label->FontSharedMaterial();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->Name(), "Font SDF(Clone)");
    EXPECT_TRUE(copy->IsKeywordEnabled("DISSOLVE"));
    EXPECT_FLOAT_EQ(copy->GetFloat("_Dissolve"), 1);
    EXPECT_NEAR(copy->GetFloat("_Rongjie"), 0.5f, 1e-5);
    EXPECT_FALSE(copy->HasProperty("_Off"));
    StepFrames(2, 0.1);
    EXPECT_EQ(label->FontSharedMaterial(), copy);  // one copy, kept up to date
    EXPECT_NEAR(copy->GetFloat("_Rongjie"), 0.7f, 1e-5);

    // Disabling must hand the label its original shared material back, or it would keep showing
    // the dissolve.
    ctrl->SetEnabled(false);
    EXPECT_EQ(label->FontSharedMaterial(), source);
}

TEST_F(MaterialBridgeTest, MaskAreaFeedsTheTargetRectangleIntoTheMaskedMaterials) {
    engine::Shader::Register("Hidden/UIMaskShader");
    auto* fx = GameObject::Create("Fx");
    auto* plain = GameObject::Create("Plain");
    plain->GetTransform().SetParent(&fx->GetTransform());
    auto* image = plain->AddComponent<engine::Image>();
    auto* target = GameObject::Create("Target");
    auto& rect = engine::EnsureRectTransform(*target);
    rect.SetSizeDelta({100, 50});
    auto* manager = fx->AddComponent<EffectMaskAreaManager>();
    manager->EffectMaskType = EffectMaskAreaManager::MaskType::Image;

    manager->SetMaskArea(&fx->GetTransform());  // not a rectangle: nothing
    EXPECT_TRUE(manager->materials.empty());
    manager->SetMaskArea(&rect);
    ASSERT_EQ(manager->materials.size(), 1u);
    EXPECT_EQ(image->GetMaterial(), manager->materials[0]);
    EXPECT_EQ(image->GetMaterial()->Name(), "Hidden/UIMaskShader");
    const auto& m = *manager->materials[0];
    // A 100 x 50 rectangle around the origin spans -50 to 50 and -25 to 25. The Image mask type
    // moves each minimum out by 12 and each maximum by 32, giving -62, 82, -37 and 57.
    EXPECT_FLOAT_EQ(m.GetFloat("_AreaMinX"), -50 - 12);
    EXPECT_FLOAT_EQ(m.GetFloat("_AreaMaxX"), 50 + 32);
    EXPECT_FLOAT_EQ(m.GetFloat("_AreaMinY"), -25 - 12);
    EXPECT_FLOAT_EQ(m.GetFloat("_AreaMaxY"), 25 + 32);

    auto* particles = GameObject::Create("Particles");
    auto* renderer = particles->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<Material>("Spark"));
    // The mask type stays at its default here, so the limit checked below is the bare rectangle
    // edge, -50, without the extra 12.
    auto* pm = particles->AddComponent<EffectMaskAreaManager>();
    pm->SetMaskArea(&rect);
    ASSERT_EQ(pm->materials.size(), 1u);
    EXPECT_EQ(pm->materials[0]->Name(), "Spark (Instance)");
    EXPECT_FLOAT_EQ(pm->materials[0]->GetFloat("_AreaMinX"), -50);
}

}  // namespace
}  // namespace dh
