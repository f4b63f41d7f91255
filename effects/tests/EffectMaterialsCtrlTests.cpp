// The dissolve controller on a card view inside a root canvas, on stepped frames.
#include <gtest/gtest.h>

#include "effects/EffectMaterialsCtrl.h"
#include "effects/EffectsComponents.h"
#include "effects/MinionVFXDissolve.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Canvas.h"

namespace dh {
namespace {

using engine::GameObject;
using engine::Material;

// Builds a card with one graphic of each kind the controller treats, and a controller whose lists
// name them. The controller is left disabled, so a test can change the fields first and then
// enable it.
class EffectMaterialsCtrlTest : public test::EngineFixture {
  protected:
    EffectMaterialsCtrlTest() {
        auto* canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        card = Child(canvasObject, "Card");
        engine::EnsureRectTransform(*card).SetSizeDelta({200, 300});
        ctrl = card->AddComponent<EffectMaterialsCtrl>();
        // Adding the component has already enabled it once, before its materials and lists were
        // filled in. It is switched off here so that the next enable sees the complete set-up.
        ctrl->SetEnabled(false);
        art = Child(card, "Art")->AddComponent<engine::Image>();
        masked = Child(card, "Masked")->AddComponent<engine::Image>();
        name = Child(card, "Name")->AddComponent<engine::Text>();
        desc = Child(card, "Desc")->AddComponent<engine::RichTextLabel>();
        skin = Child(card, "Skin")->AddComponent<engine::SkeletonGraphic>();
        fontMaterial = std::make_shared<Material>("Font Material");
        // A rich text is drawn with its font's shared material, not the graphic material, so the
        // tests follow it separately.
        desc->SetFontSharedMaterial(fontMaterial);

        // Both shaders declare an amount and a rectangle of zero, the values read back until the
        // controller writes its own. _EdgeWidth is not declared, so HasProperty can tell whether
        // the controller has set it.
        engine::ShaderProperties declared;
        declared.SetVector("_UvRect", glm::vec4(0));
        declared.SetFloat("_Rongjie", 0);
        ctrl->ReplaceMaterial =
            std::make_shared<Material>(engine::Shader::Register("UI/Dissolve", declared));
        ctrl->RichTextReplaceMaterial =
            std::make_shared<Material>(engine::Shader::Register("Text/Dissolve", declared));
        auto& ui = ctrl->m_UIInfoList;
        // The empty entry stands for a reference that was never filled in; enabling and disabling
        // have to pass over it.
        ui.images = {art, nullptr};
        ui.mimages = {masked};
        ui.texts = {name};
        ui.rich_texts = {desc};
        ui.skeleton = skin;
        ctrl->Dissolve = true;
    }

    static GameObject* Child(GameObject* parent, const char* childName) {
        auto* go = GameObject::Create(childName);
        // With false the child keeps its local values, so it sits at its parent's origin instead
        // of holding its world position.
        go->GetTransform().SetParent(&parent->GetTransform(), false);
        engine::EnsureRectTransform(*go);
        return go;
    }

    GameObject* card = nullptr;
    EffectMaterialsCtrl* ctrl = nullptr;
    engine::Image *art = nullptr, *masked = nullptr;
    engine::Text* name = nullptr;
    engine::RichTextLabel* desc = nullptr;
    engine::SkeletonGraphic* skin = nullptr;
    std::shared_ptr<Material> fontMaterial;
};

TEST_F(EffectMaterialsCtrlTest, EnablingPlacesDissolveCopiesAndDisablingTakesThemOff) {
    card->GetTransform().SetLocalPosition({50, -20, 0});
    ctrl->SetEnabled(true);

    // Entry 0 is the copy shared by images, texts and the skeleton, entry 1 the copy for the rich
    // texts.
    ASSERT_EQ(ctrl->mat.size(), 2u);
    // Holding a shared pointer keeps the copy readable after the controller has been disabled
    // below.
    const auto main = ctrl->mat[0];
    // The controller has to write to a copy; writing to ReplaceMaterial itself would change every
    // other user of that asset.
    EXPECT_NE(main, ctrl->ReplaceMaterial);
    for (engine::Graphic* g :
         {static_cast<engine::Graphic*>(art), static_cast<engine::Graphic*>(masked),
          static_cast<engine::Graphic*>(name), static_cast<engine::Graphic*>(skin)})
        EXPECT_EQ(g->GetMaterial(), main) << g->GetGameObject().Name();
    EXPECT_EQ(desc->FontSharedMaterial(), ctrl->mat[1]);
    EXPECT_TRUE(main->IsKeywordEnabled("DISSOLVE"));
    // The look fields were not touched by the test, so the values from here to the edge colour are
    // the controller's defaults.
    EXPECT_FLOAT_EQ(main->GetFloat("_Dissolve"), 1);
    EXPECT_FLOAT_EQ(main->GetFloat("_EdgeWidth"), 0.4010939f);
    EXPECT_EQ(main->GetVector("_NoiseTex_ST"), glm::vec4(1, 1, 0, 0));
    EXPECT_EQ(main->GetColor("_EdgeColor"), glm::vec4(1));
    // The card's rectangle in the root canvas's space: 200 x 300 around (50, -20).
    EXPECT_EQ(main->GetVector("_UvRect"), glm::vec4(-50, -170, 150, 130));

    ctrl->m_Rongjie = 0.3f;
    card->GetTransform().SetLocalPosition({0, 0, 0});
    // One frame carries both changes over: the amount goes to both copies, and the rectangle is
    // worked out again from where the card is now.
    Step();
    EXPECT_FLOAT_EQ(main->GetFloat("_Rongjie"), 0.3f);
    EXPECT_FLOAT_EQ(ctrl->mat[1]->GetFloat("_Rongjie"), 0.3f);
    EXPECT_EQ(main->GetVector("_UvRect"), glm::vec4(-100, -150, 100, 150));

    ctrl->SetEnabled(false);
    for (engine::Graphic* g :
         {static_cast<engine::Graphic*>(art), static_cast<engine::Graphic*>(masked),
          static_cast<engine::Graphic*>(name), static_cast<engine::Graphic*>(skin)})
        EXPECT_EQ(g->GetMaterial(), nullptr) << g->GetGameObject().Name();
    // The rich text ends on the replacement asset itself, neither on the copy nor on the font
    // material it began with.
    EXPECT_EQ(desc->FontSharedMaterial(), ctrl->RichTextReplaceMaterial);
    ctrl->m_Rongjie = 0.9f;
    Step();
    // The disabled controller no longer writes, so the copy keeps the amount from the last enabled
    // frame.
    EXPECT_FLOAT_EQ(main->GetFloat("_Rongjie"), 0.3f);
}

// Dissolve decides whether the parameters are written, not whether the materials are swapped. The
// copies are placed in any case, but with the keyword off and without the look.
TEST_F(EffectMaterialsCtrlTest, WithDissolveOffCopiesArePlacedButTheFrameStepDoesNothing) {
    ctrl->Dissolve = false;
    ctrl->SetEnabled(true);
    const auto main = ctrl->mat[0];
    EXPECT_EQ(art->GetMaterial(), main);
    EXPECT_FALSE(main->IsKeywordEnabled("DISSOLVE"));
    EXPECT_FLOAT_EQ(main->GetFloat("_Dissolve"), 0);
    EXPECT_FALSE(main->HasProperty("_EdgeWidth"));
    ctrl->m_Rongjie = 0.5f;
    Step();
    // Still the default the shader declares, although the field says 0.5 and a frame has passed.
    EXPECT_FLOAT_EQ(main->GetFloat("_Rongjie"), 0);
}

TEST_F(EffectMaterialsCtrlTest, ProfilesGiveTheLookWhileTheAmountStillComesFromTheField) {
    ctrl->UseProfiles = true;
    PropertiesProfile profile;
    profile.m_EdgeWidth = 0.1f;
    profile.m_EdgeColor = {1, 0, 0, 1};
    profile.m_NoiseTex = std::make_shared<engine::Texture2D>(4, 4);
    // Two profiles, so that ProfileId = 1 has to pick the second; the first would give the default
    // look.
    ctrl->Profiles = {PropertiesProfile{}, profile};
    ctrl->ProfileId = 1;
    ctrl->m_Rongjie = 0.7f;
    ctrl->SetEnabled(true);
    const auto main = ctrl->mat[0];
    EXPECT_FLOAT_EQ(main->GetFloat("_EdgeWidth"), 0.1f);
    EXPECT_EQ(main->GetColor("_EdgeColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(main->GetTexture("_NoiseTex"), profile.m_NoiseTex);
    EXPECT_FLOAT_EQ(main->GetFloat("_Rongjie"), 0);  // a profile carries no amount
    Step();
    // The frame step takes the amount from m_Rongjie even with profiles in use, so animating the
    // field works in both modes.
    EXPECT_FLOAT_EQ(main->GetFloat("_Rongjie"), 0.7f);
}

TEST_F(EffectMaterialsCtrlTest, RichTextsAreLeftAloneWithoutTheirReplacementMaterial) {
    ctrl->RichTextReplaceMaterial = nullptr;
    ctrl->SetEnabled(true);
    ctrl->SetEnabled(false);
    // The second enable shows two things: the error is not logged again, and mat is rebuilt, as it
    // still has one entry and not two.
    ctrl->SetEnabled(true);
    EXPECT_EQ(ctrl->mat.size(), 1u);
    // With no replacement to place, neither enabling nor disabling touches the font material.
    EXPECT_EQ(desc->FontSharedMaterial(), fontMaterial);
    EXPECT_EQ(art->GetMaterial(), ctrl->mat[0]);
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error,
                              "EffectMaterialsCtrl on \"Canvas/Card\": "
                              "RichTextReplaceMaterial is not set"),
              1u);
}

TEST_F(EffectMaterialsCtrlTest, MissingReplaceMaterialIsReportedOnceAndLeavesTheGraphicsAlone) {
    // A material of the image's own makes a difference visible: a disable that always reset to
    // null would lose it.
    auto own = std::make_shared<Material>("Art Material");
    art->SetMaterial(own);
    ctrl->ReplaceMaterial = nullptr;
    // Two rounds, because the report has to come once for the component and not once per enable.
    for (int i = 0; i < 2; ++i) {
        ctrl->SetEnabled(true);
        EXPECT_EQ(art->GetMaterial(), own);
        EXPECT_EQ(skin->GetMaterial(), nullptr);
        ctrl->SetEnabled(false);
        EXPECT_EQ(art->GetMaterial(), own);
    }
    // The rich texts have their own replacement material and are treated as usual.
    EXPECT_EQ(desc->FontSharedMaterial(), ctrl->RichTextReplaceMaterial);
    // Comparing the whole list also rules out a further error from the rich texts, whose material
    // is set.
    EXPECT_EQ(log.Messages(engine::LogLevel::Error),
              std::vector<std::string>{"EffectMaterialsCtrl on \"Canvas/Card\": ReplaceMaterial is "
                                       "not set; the graphics that need it keep their materials"});
}

TEST_F(EffectMaterialsCtrlTest, ReadsParametersBackFromTargetMaterials) {
    auto target = std::make_shared<Material>("Target");
    target->SetFloat("_EdgeWidth", 0.2f);
    target->SetFloat("_Rongjie", 0.4f);
    target->SetColor("_MainColor", {0, 1, 0, 1});
    // The empty entry comes first, so the reading has to go on past it to reach the target.
    ctrl->TargetMats = {nullptr, target};
    // Copies the material's values into the controller's fields, the opposite direction to
    // enabling; it works while the controller is disabled.
    ctrl->getProperty();
    EXPECT_FLOAT_EQ(ctrl->m_EdgeWidth, 0.2f);
    EXPECT_FLOAT_EQ(ctrl->m_Rongjie, 0.4f);
    EXPECT_EQ(ctrl->m_MainColor, glm::vec4(0, 1, 0, 1));
}

// The lists filled by the fixture are replaced, not added to: "Masked" moves from mimages to
// images, since it does not lie under the mask object, and the empty image entry is gone.
TEST_F(EffectMaterialsCtrlTest, FindRenderersRebuildsTheListsFromPrefabsMasksAndBoards) {
    auto* mask = Child(card, "Mask");
    auto* maskImage = mask->AddComponent<engine::Image>();
    // The sprite covers its whole 64 x 32 texture, which is why the mask's uvRect comes out as (0,
    // 0, 1, 1).
    maskImage->SetSprite(engine::Sprite::Create(std::make_shared<engine::Texture2D>(64, 32)));
    auto* inMask = Child(mask, "InMask")->AddComponent<engine::Image>();
    auto* hidden = Child(card, "Hidden");
    hidden->AddComponent<engine::Image>();
    // An inactive object is skipped, so its image appears in neither list.
    hidden->SetActive(false);
    // The board is found by this path and name. It is also an active image of the prefab, so it is
    // listed twice.
    auto* back = Child(Child(Child(card, "BackLayer"), "Back"), "ef_zengqiang_Back");
    auto* board = back->AddComponent<engine::Image>();
    ctrl->Prefabs = {card};
    MaskInfos info;
    info.MaskObject = mask;
    ctrl->m_MaskInfos = {info};
    ctrl->AutoFindChessboards = true;

    ctrl->findRenderers();
    const auto& ui = ctrl->m_UIInfoList;
    // The mask object's own image comes first, then the images below it.
    EXPECT_EQ(ui.mimages, (std::vector<engine::Ref<engine::Image>>{maskImage, inMask}));
    // The prefab's active images without the masked ones, then both boards (the front one is
    // missing and stays an empty entry).
    EXPECT_EQ(ui.images,
              (std::vector<engine::Ref<engine::Image>>{art, masked, board, board, nullptr}));
    EXPECT_EQ(ui.texts, std::vector<engine::Ref<engine::Text>>{name});
    EXPECT_EQ(ui.rich_texts, std::vector<engine::Ref<engine::RichTextLabel>>{desc});
    EXPECT_EQ(ctrl->m_MaskInfos[0].uvRect, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(ctrl->m_MaskInfos[0].MaskRect.Get(), mask);
    EXPECT_EQ(ctrl->m_MaskInfos[0].m_MaskTex, maskImage->GetSprite()->texture);
}

TEST_F(EffectMaterialsCtrlTest, TheDissolveSpansTheUvTransformWhenOneIsSet) {
    auto* frame = Child(card, "Frame");
    engine::EnsureRectTransform(*frame).SetSizeDelta({40, 60});
    ctrl->m_RectTransform = nullptr;  // cached by the enable of the set-up
    ctrl->UvTransform = frame;
    ctrl->SetEnabled(true);
    EXPECT_EQ(ctrl->m_RectTransform.Get(), nullptr);  // a UvTransform is not cached
    // The 40 x 60 frame centred on the origin gives the corners, not the 200 x 300 card.
    EXPECT_EQ(ctrl->mat[0]->GetVector("_UvRect"), glm::vec4(-20, -30, 20, 30));
}

// The dissolve of a minion card: the animator's curve drives the amount (through the field the
// effects register as animated) and the animation ends with "Finish".
TEST_F(EffectMaterialsCtrlTest, MinionDissolveRunsTheControllerAndCallsBackAtTheEnd) {
    // Has to come before the animation runs, as the curve reaches m_Rongjie only through the
    // registered field.
    RegisterEffectsComponents();
    auto* animator = card->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(
        engine::AnimatorController::Parse(R"({"states": [{"name": "Dissolve", "length": 0.5,
            "loop": false, "curves": [{"property": "m_Rongjie", "keys": [[0, 0], [0.5, 1]]}],
            "events": [{"time": 0.5, "function": "Finish"}]}]})")
            .Value());
    // Kept off so that the state does not start before Play enables it.
    animator->SetEnabled(false);
    auto* dissolve = card->AddComponent<MinionVFXDissolve>();
    // Only the controller is assigned; Play still gets the animator on the same object going.
    dissolve->materialsCtrl = ctrl;
    int completed = 0;

    ctrl->m_Rongjie = 0.9f;  // the authored amount until the animation drives it
    dissolve->Play([&] { ++completed; });
    EXPECT_TRUE(ctrl->Enabled());
    EXPECT_TRUE(animator->Enabled());
    EXPECT_EQ(art->GetMaterial(), ctrl->mat[0]);
    // The curve climbs from 0 to 1 in 0.5 s, so each frame of 0.1 s adds 0.2. The copies show the
    // same value in the same frame, so the controller has to write after the animator.
    for (float expected : {0.2f, 0.4f, 0.6f}) {  // the amount follows the curve frame by frame
        Step(0.1);
        EXPECT_NEAR(ctrl->m_Rongjie, expected, 1e-5);
        EXPECT_NEAR(ctrl->mat[0]->GetFloat("_Rongjie"), expected, 1e-5);
        EXPECT_NEAR(ctrl->mat[1]->GetFloat("_Rongjie"), expected, 1e-5);  // the rich text's
    }
    EXPECT_EQ(completed, 0);
    // Brings the time to 0.6 s, past the event at 0.5 s, which must fire once and not again in the
    // frame after.
    StepFrames(3, 0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(ctrl->m_Rongjie, 1);
    EXPECT_FLOAT_EQ(ctrl->mat[0]->GetFloat("_Rongjie"), 1);
    StepFrames(3, 0.1);  // the one-shot state holds its end
    EXPECT_FLOAT_EQ(ctrl->mat[0]->GetFloat("_Rongjie"), 1);

    dissolve->Disable();
    EXPECT_FALSE(ctrl->Enabled());
    EXPECT_FALSE(animator->Enabled());
    EXPECT_EQ(art->GetMaterial(), nullptr);
    // One second with both parts off: nothing may call back a second time.
    StepFrames(10, 0.1);
    EXPECT_EQ(completed, 1);
}

TEST_F(EffectMaterialsCtrlTest, MinionDissolveWithMissingPartsFinishesAtOnce) {
    auto* dissolve = card->AddComponent<MinionVFXDissolve>();
    int completed = 0;
    // Neither materialsCtrl nor an animator is there, so the callback runs inside Play. A caller
    // waiting for it is not left hanging.
    dissolve->Play([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(ctrl->Enabled());
    dissolve->RoreZOR = true;
    // The other mode and the extra argument lead to the same immediate callback.
    dissolve->Play([&] { ++completed; }, 2);
    EXPECT_EQ(completed, 2);
}

}  // namespace
}  // namespace dh
