// A card view built from an object template: skin, dissolve controller and animator read from
// the template's fields, then driven on stepped frames; malformed assets fail the template.
#include <gtest/gtest.h>

#include "effects/CardQSkin.h"
#include "effects/EffectsComponents.h"
#include "effects/MinionVFXDissolve.h"
#include "engine/anim/AnimComponents.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/render/RenderComponents.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/UiComponents.h"

namespace dh {
namespace {

// Makes the component types known by name before a template is read. The registrations run again
// for each test, so repeating them has to be harmless.
class EffectsTemplateTest : public test::EngineFixture {
  protected:
    EffectsTemplateTest() {
        engine::RegisterUiComponents();
        engine::RegisterRenderComponents();
        engine::RegisterAnimComponents();
        RegisterEffectsComponents();
    }
};

// References are written as paths below the root, and a component field names the object that
// carries the component. Card refers to Art and Skin, which come later in the text, so references
// can be resolved only once the whole tree exists. Materials, the animator's controller and the
// skeleton are given inline as assets.
const char* kCard = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Card", "rect": {"sizeDelta": [200, 300]}, "components": [
    {"type": "EffectMaterialsCtrl", "fields": {
       "ReplaceMaterial": {"shader": "UI/Dissolve", "floats": {"_Rongjie": 0},
                           "vectors": {"_UvRect": [0, 0, 0, 0]}},
       "Dissolve": true, "m_EdgeColor": [1, 0.5, 0, 1],
       "m_UIInfoList": {"images": ["Card/Art"], "skeleton": "Card/Skin"}}},
    {"type": "Animator", "fields": {"enabled": false, "controller": {"states": [
       {"name": "Dissolve", "length": 0.5, "loop": false,
        "events": [{"time": 0.5, "function": "Finish"}]}]}}},
    {"type": "MinionVFXDissolve", "fields": {"materialsCtrl": "Card", "animatorCtrl": "Card"}}],
   "children": [
    {"name": "Art", "components": [{"type": "Image"}]},
    {"name": "Skin", "components": [
      {"type": "SkeletonGraphic", "fields": {"startingAnimation": "idle01", "skeleton":
         {"animations": [{"name": "idle01", "duration": 1}, {"name": "attack", "duration": 0.3}]}}},
      {"type": "CardQSkin", "fields": {"States": [{"State": "Idle_1", "AnimationName": "idle01"},
                                                 {"State": "Attack", "AnimationName": "attack"}]}}]}]}]})";

TEST_F(EffectsTemplateTest, CardTemplateCarriesSkinAndDissolve) {
    std::string error;
    // With a null parent the canvas becomes a root object; on failure the result is null and error
    // holds the reason.
    auto* root = engine::ObjectTemplate::Instantiate(nlohmann::json::parse(kCard), nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    auto* card = root->GetTransform().Find("Card");
    auto* ctrl = card->GetGameObject().GetComponent<EffectMaterialsCtrl>();
    auto* art =
        root->GetTransform().Find("Card/Art")->GetGameObject().GetComponent<engine::Image>();
    auto* skin = root->GetTransform().Find("Card/Skin")->GetGameObject().GetComponent<CardQSkin>();
    // The template does not set "enabled" for the controller, yet it must be off after the build
    // and the art untouched until Play.
    EXPECT_FALSE(ctrl->Enabled());
    EXPECT_EQ(art->GetMaterial(), nullptr);

    // Started just before the dissolve, so both run over the same frames.
    skin->ChangeState(CardQSkin::ActionState::Attack, false, nullptr);
    int done = 0;
    card->GetGameObject().GetComponent<MinionVFXDissolve>()->Play([&] { ++done; });
    // The material is in place as soon as Play returns, without a frame in between.
    EXPECT_EQ(art->GetMaterial(), ctrl->mat.at(0));
    EXPECT_EQ(ctrl->mat[0]->GetColor("_EdgeColor"), glm::vec4(1, 0.5f, 0, 1));
    // 0.6 s outlasts both the attack of 0.3 s and the dissolve, whose event comes at 0.5 s.
    StepFrames(6, 0.1);
    EXPECT_EQ(done, 1);
    // The attack does not loop, so the skin has gone back to its idle state by itself.
    EXPECT_EQ(skin->curState, CardQSkin::ActionState::Idle_1);
}

// Each message starts with the object, the component and the field, so an author can find the
// place. The cases cover a skeleton given as a list instead of an object, a track without a kind,
// a state name outside the allowed set, and a reference to an object that does not exist.
TEST_F(EffectsTemplateTest, MalformedAssetsAndFieldsFailTheTemplateWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "S", "components": [{"type": "SkeletonGraphic", "fields": {"skeleton": []}}]})",
         "S/SkeletonGraphic: skeleton: skeleton asset needs a list of animations"},
        {R"({"name": "D", "components": [{"type": "PlayableDirector", "fields": {"timeline":
             {"tracks": [{"name": "A"}]}}}]})",
         "D/PlayableDirector: timeline: timeline asset: track 0: a track needs a name and a kind"},
        {R"({"name": "C", "components": [{"type": "CardQSkin", "fields": {"States": [{"State": "Run"}]}}]})",
         "C/CardQSkin: States: State must be one of None Attack Hit Drag Idle_1 Idle_2"},
        {R"({"name": "M", "components": [{"type": "MinionVFXDissolve", "fields": {"materialsCtrl": "Nope"}}]})",
         "M/MinionVFXDissolve: materialsCtrl must name an object of the template with a "
         "EffectMaterialsCtrl"},
    };
    for (const auto& [tpl, expected] : cases) {
        // A fresh string for each case, so a message left by the one before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_EQ(engine::ObjectTemplate::Instantiate(nlohmann::json::parse(tpl), nullptr, error),
                  nullptr);
        // The full text is compared, so rewording a message in the engine or the effects breaks
        // this test.
        EXPECT_EQ(error, expected);
    }
}

}  // namespace
}  // namespace dh
