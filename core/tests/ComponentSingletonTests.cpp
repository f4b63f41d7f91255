/*
 * Checks the life cycle of the two singleton bases: lazy creation, a single Init, adoption of a
 * component already placed, and a fresh instance after destruction or release. The small classes
 * below count their Init and Dispose calls, so a repeated or missed call shows up as a wrong
 * number. Component cases run inside the engine fixture, while the plain singleton and the build
 * stamps need no engine.
 */
#include <gtest/gtest.h>

#include "core/AndroidVersionInfo.h"
#include "core/ComponentSingleton.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

class UpdateManagerLike : public ComponentSingleton<UpdateManagerLike> {
  public:
    int inits = 0;
    int disposes = 0;
    void Init() override { ++inits; }
    void Dispose() override { ++disposes; }
};

class PlainThing : public Singleton<PlainThing> {
  public:
    int inits = 0;
    void Init() override { ++inits; }
};

using SingletonTest = test::EngineFixture;

TEST_F(SingletonTest, InstanceCreatesOneHolderUnderOneBoot) {
    UpdateManagerLike* a = UpdateManagerLike::Instance();
    UpdateManagerLike* b = UpdateManagerLike::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(a->GetGameObject().Name(), "UpdateManagerLike");
    engine::Transform* parent = a->GetTransform().Parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetGameObject().Name(), "Boot");
    int boots = 0;
    for (auto* root : Engine().SurvivingScene().GetRootGameObjects())
        boots += root->Name() == "Boot";
    EXPECT_EQ(boots, 1);
    Engine().LoadSceneNow("Next");
    EXPECT_EQ(UpdateManagerLike::Instance(), a);  // survives the scene change
}

// The first component becomes the instance and its object is kept across scenes. The second still
// gets its own Init, though Instance() never returns it here.
TEST_F(SingletonTest, ExistingComponentIsAdoptedAndSecondInstanceStillInits) {
    auto* go = engine::GameObject::Create("placed");
    auto* placed = go->AddComponent<UpdateManagerLike>();
    auto* second = engine::GameObject::Create("other")->AddComponent<UpdateManagerLike>();
    EXPECT_EQ(UpdateManagerLike::Instance(), placed);
    EXPECT_EQ(second->inits, 1);
    EXPECT_TRUE(go->SurvivesSceneChange());
}

TEST_F(SingletonTest, DestroySelfDisposesAndTheNextInstanceIsNew) {
    UpdateManagerLike* a = UpdateManagerLike::Instance();
    engine::Ref<UpdateManagerLike> ref(a);
    a->DestroySelf();
    EXPECT_EQ(a->disposes, 1);
    // Destruction is deferred to the step, which is why disposes could still be read through the
    // raw pointer above; from here only ref may be consulted.
    Step();
    EXPECT_TRUE(ref.IsNull());
    UpdateManagerLike* b = UpdateManagerLike::Instance();
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(b->inits, 1);
}

TEST(PlainSingletonTest, CreatedOnceAndReleased) {
    PlainThing* a = PlainThing::instance();
    EXPECT_EQ(a, PlainThing::instance());
    EXPECT_EQ(a->inits, 1);
    PlainThing::Release();
    EXPECT_EQ(PlainThing::instance()->inits, 1);
    // The instance is static, so it is released to leave nothing for later tests.
    PlainThing::Release();
}

TEST(BuildStampTest, StampsHaveTheirShapes) {
    EXPECT_EQ(std::string(AndroidVersionInfo::RevisionHash).size(), 9u);
    // Ten characters of date, the 'T' and eight of time make 19.
    EXPECT_EQ(std::string(AndroidVersionInfo::BuildTime).size(), 19u);
    EXPECT_EQ(AndroidVersionInfo::BuildTime[10], 'T');
}

}  // namespace
}  // namespace dh
