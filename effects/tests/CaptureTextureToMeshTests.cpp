// A capture of the UI projected onto a scene mesh: the mesh fitted and sorted above the
// controller's canvas, the texture in its property block, and the projection ended again.
#include <gtest/gtest.h>

#include "effects/CaptureTextureToMeshCtrl.h"
#include "engine/camera/RenderTexture.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/tests/UiTestScene.h"

namespace dh::test {
namespace {

engine::GameObject* Child(engine::Transform& parent, const std::string& name) {
    auto* go = engine::Engine::Current().CreateGameObject(name);
    go->GetTransform().SetParent(&parent, false);
    return go;
}

// A child with a rectangle of `size` whose centre lies at (x, y) in the parent.
engine::GameObject* Centred(engine::Transform& parent, const std::string& name, float x, float y,
                            glm::vec2 size) {
    auto* go = Child(parent, name);
    engine::EnsureRectTransform(*go).SetLayout({0, 0}, {0, 0}, size, {x, y});
    return go;
}

// Builds the whole scene the tests share: a camera under UIRoot, a controller with its capture
// object on a canvas, and a separate mesh object to receive the picture.
class CaptureTextureToMeshTest : public EngineFixture {
  protected:
    CaptureTextureToMeshTest() {
        engine::Device::SetScreenSize(200, 100);
        auto* root = Engine().CreateGameObject("UIRoot");
        // Two objects are called "Capture": this one under UIRoot holds the camera, while the one
        // under "Ctrl" further down holds the capture component.
        Child(Child(root->GetTransform(), "Capture")->GetTransform(), "CaptureCamera")
            ->AddComponent<engine::Camera>();
        // The 5 is the canvas's sorting order, one below the 6 that GenTex() is expected to give
        // the mesh.
        canvas = MakeCanvas("Canvas", 5);
        auto* ctrlObject = Centred(canvas->GetTransform(), "Ctrl", 30, 40, {40, 40});
        ctrl = ctrlObject->AddComponent<CaptureTextureToMeshCtrl>();
        // Centred at (20, 20) in a 40 by 40 parent, this rectangle covers "Ctrl" exactly, as
        // "Area" in turn covers this one.
        auto* captureObject = Centred(ctrlObject->GetTransform(), "Capture", 20, 20, {40, 40});
        capture = captureObject->AddComponent<CaptureTextureToMesh>();
        // What is captured: a green area, shown only for the shot.
        shown = Centred(captureObject->GetTransform(), "Area", 20, 20, {40, 40});
        shown->AddComponent<engine::Image>()->SetColor({0, 1, 0, 1});
        shown->SetActive(false);
        capture->captureRectTrans = shown;
        capture->CaptureObjs = {shown};
        // The mesh sits under a parent scaled by 2.
        auto* holder = Engine().CreateGameObject("Board");
        holder->GetTransform().SetLocalScale({2, 2, 1});
        meshObject = Child(holder->GetTransform(), "Card");
        // The z of 3 differs from x and y so that a test can tell whether fitting leaves the depth
        // alone.
        meshObject->GetTransform().SetLocalScale({1, 1, 3});
        mesh = meshObject->AddComponent<engine::MeshRenderer>();
        // Init() comes last, when the hierarchy is complete. The links checked first in the next
        // test (controller to capture, the camera, Parent) are not assigned by this fixture.
        ctrl->Init();
    }
    engine::Canvas* canvas;
    CaptureTextureToMeshCtrl* ctrl;
    CaptureTextureToMesh* capture;
    engine::GameObject* shown;
    engine::GameObject* meshObject;
    engine::MeshRenderer* mesh;
};

TEST_F(CaptureTextureToMeshTest, GenTexFitsTheMeshAndProjectsTheCaptureOntoIt) {
    EXPECT_EQ(ctrl->m_captureTextureToMesh.Get(), capture);
    EXPECT_NE(capture->captureCamera.Get(), nullptr);  // found under UIRoot/Capture
    EXPECT_EQ(capture->Parent->Name(), "Ctrl");
    ctrl->GenTex(meshObject, "ignored");
    EXPECT_EQ(mesh->SortingOrder(), 6);
    // (40, 40, its z of 3) times the area's scale of 1, over the parent's (2, 2, 1).
    EXPECT_EQ(meshObject->GetTransform().LocalScale(), glm::vec3(20, 20, 3));
    // The size is that of the 40 by 40 area, and the pixel at its middle is opaque green, so the
    // hidden area was drawn for the shot.
    ASSERT_TRUE(capture->tex);
    EXPECT_EQ(capture->tex->Width(), 40);
    EXPECT_EQ(capture->tex->GetPixel(20, 20), 0x00FF00FFu);
    engine::MaterialPropertyBlock block;
    mesh->GetPropertyBlock(block);
    EXPECT_EQ(block.GetTexture("_MainTex"), capture->tex);
    // After the shot the captured area is hidden again, the mesh is visible, the capture object
    // sits under its controller, and no temporary render texture is still held.
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(meshObject->ActiveSelf());
    EXPECT_EQ(capture->GetTransform().Parent()->GetGameObject().Name(), "Ctrl");
    EXPECT_EQ(engine::RenderTexture::TemporaryCount(), 0);
}

// Recover() leaves the reverse of what GenTex() does: the captured objects visible and the mesh
// hidden, with the capture component disabled.
TEST_F(CaptureTextureToMeshTest, RecoverRemovesTheBlockShowsTheCaptureObjectsAndHidesTheMesh) {
    ctrl->GenTex(meshObject);
    ctrl->Recover();
    EXPECT_FALSE(capture->Enabled());
    EXPECT_FALSE(mesh->HasPropertyBlock());
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(meshObject->ActiveSelf());
}

// A null object must leave the earlier state alone: no texture, the default sorting order of 0 and
// no property block.
TEST_F(CaptureTextureToMeshTest, GenTexWithoutASceneObjectDoesNothing) {
    ctrl->GenTex(nullptr);
    EXPECT_EQ(capture->tex, nullptr);
    EXPECT_EQ(mesh->SortingOrder(), 0);
    EXPECT_FALSE(mesh->HasPropertyBlock());
}

}  // namespace
}  // namespace dh::test
