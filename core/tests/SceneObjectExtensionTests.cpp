/*
 * Checks the scene helpers on a small tree of game objects that the fixture builds afresh for each
 * test. Tests attach Marker components, set layers or move transforms on that tree, call a helper
 * and compare pointers, layers or placements. Where objects are destroyed, a frame is stepped
 * before their handles are read.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "core/EngineObjectExtention.h"
#include "core/SceneObjectExtension.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Transform;

struct Marker : Component {};
// Other is never attached, so looking for it fails by type even where the path or the parent chain
// is valid.
struct Other : Component {};

class SceneObjectExtensionTest : public test::EngineFixture {
  protected:
    // root/panel/title and root/panel/button
    SceneObjectExtensionTest() {
        root = Engine().CreateGameObject("root");
        panel = Child(root, "panel");
        title = Child(panel, "title");
        button = Child(panel, "button");
    }
    GameObject* Child(GameObject* parent, const char* name) {
        GameObject* go = Engine().CreateGameObject(name);
        go->GetTransform().SetParent(&parent->GetTransform(), false);
        return go;
    }
    GameObject *root, *panel, *title, *button;
};

TEST_F(SceneObjectExtensionTest, FindChildFollowsSlashPaths) {
    EXPECT_EQ(SceneObjectExtension::FindChild(root, "panel/title"), title);
    EXPECT_EQ(SceneObjectExtension::FindChild(&panel->GetTransform(), "button"), button);
    EXPECT_EQ(SceneObjectExtension::FindChild(root, "title"), nullptr);  // not a direct child
    EXPECT_EQ(SceneObjectExtension::FindChild(root, "panel/missing"), nullptr);
    EXPECT_EQ(SceneObjectExtension::FindChild(root, ""), nullptr);
    // The cast gives the null a type, as FindChild takes both game objects and transforms.
    EXPECT_EQ(SceneObjectExtension::FindChild(static_cast<GameObject*>(nullptr), "panel"), nullptr);

    auto* marker = title->AddComponent<Marker>();
    EXPECT_EQ(SceneObjectExtension::Find<Marker>(root, "panel/title"), marker);
    EXPECT_EQ(SceneObjectExtension::Find<Other>(root, "panel/title"), nullptr);
    EXPECT_EQ(SceneObjectExtension::Find<Marker>(root, "panel/nothing"), nullptr);
}

TEST_F(SceneObjectExtensionTest, FindFromParentTakesTheNearestHolder) {
    // Markers are added from the top down, so each new one is nearer than the last and must win.
    // The search starts at title itself, not at its parent.
    auto* onRoot = root->AddComponent<Marker>();
    EXPECT_EQ(SceneObjectExtension::FindFromParent<Marker>(&title->GetTransform()), onRoot);
    auto* onPanel = panel->AddComponent<Marker>();
    EXPECT_EQ(SceneObjectExtension::FindFromParent<Marker>(&title->GetTransform()), onPanel);
    auto* onTitle = title->AddComponent<Marker>();
    EXPECT_EQ(SceneObjectExtension::FindFromParent<Marker>(&title->GetTransform()), onTitle);
    EXPECT_EQ(SceneObjectExtension::FindFromParent<Other>(&title->GetTransform()), nullptr);
    EXPECT_EQ(SceneObjectExtension::FindFromParent<Marker>(nullptr), nullptr);
}

TEST_F(SceneObjectExtensionTest, SetLayerAloneOrWithEveryDescendant) {
    SceneObjectExtension::SetLayer(&panel->GetTransform(), 5, false);
    EXPECT_EQ(panel->Layer(), 5);
    EXPECT_EQ(title->Layer(), 0);
    // Starting at root also overwrites the 5 that panel was given above.
    SceneObjectExtension::SetLayer(&root->GetTransform(), 7, true);
    for (GameObject* go : {root, panel, title, button}) EXPECT_EQ(go->Layer(), 7);
}

TEST_F(SceneObjectExtensionTest, SetParentExKeepsOrResetsThePlacement) {
    GameObject* holder = Engine().CreateGameObject("holder");
    holder->GetTransform().SetLocalPosition({10, 0, 0});
    holder->GetTransform().SetLocalScale(glm::vec3(2));
    Transform& t = button->GetTransform();
    panel->GetTransform().SetLocalPosition({1, 2, 3});
    t.SetLocalPosition({1, 1, 1});
    t.SetLocalEulerAngles({0, 90, 0});
    // With root at the origin this is (1, 2, 3) + (1, 1, 1) = (2, 3, 4).
    const glm::vec3 world = t.Position();

    // The world placement is kept, so under a holder at x = 10 with scale 2 the local position
    // becomes ((2, 3, 4) - (10, 0, 0)) / 2 = (-4, 1.5, 2).
    SceneObjectExtension::SetParentEx(&t, &holder->GetTransform(), false, false, false, true);
    EXPECT_EQ(t.Parent(), &holder->GetTransform());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.Position(), world, 1e-4f)));

    // With the last flag off, the local position (-4, 1.5, 2) carries over unchanged and the
    // button moves in the world instead.
    SceneObjectExtension::SetParentEx(&t, &root->GetTransform(), false, false, false, false);
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(t.LocalPosition(), (world - glm::vec3(10, 0, 0)) / 2.0f, 1e-4f)));

    // The reset flags win over the last one: position and rotation go to zero and scale to one,
    // although that flag asks to keep the world placement.
    SceneObjectExtension::SetParentEx(&t, &holder->GetTransform(), true, true, true, true);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(0));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.LocalEulerAngles(), glm::vec3(0), 1e-4f)));
    EXPECT_EQ(t.LocalScale(), glm::vec3(1));
}

TEST_F(SceneObjectExtensionTest, IsNullReadsDestroyedObjectsAsNull) {
    Ref<GameObject> handle(title);
    // This Marker is never destroyed by itself; its owner button is, and the handle must read as
    // null all the same.
    Ref<Marker> component(button->AddComponent<Marker>());
    EXPECT_FALSE(EngineObjectExtention::IsNull(handle));
    EXPECT_TRUE(EngineObjectExtention::IsNull(Ref<GameObject>()));
    GameObject::Destroy(title);
    GameObject::Destroy(button);
    Step();
    EXPECT_TRUE(EngineObjectExtention::IsNull(handle));
    EXPECT_TRUE(EngineObjectExtention::IsNull(component));
}

}  // namespace
}  // namespace dh
