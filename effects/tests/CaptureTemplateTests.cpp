// The capture components built from object templates, references resolved inside the tree.
#include <gtest/gtest.h>

#include "effects/CaptureComponents.h"
#include "effects/CaptureTextureToMeshCtrl.h"
#include "effects/CreateQR.h"
#include "engine/camera/CameraComponents.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/UiComponents.h"

namespace dh::test {
namespace {

class CaptureTemplateTest : public EngineFixture {
  protected:
    // Templates name components by type string, so the UI, camera and capture types used below are
    // registered before any template is instantiated.
    CaptureTemplateTest() {
        engine::RegisterUiComponents();
        engine::RegisterCameraComponents();
        RegisterCaptureComponents();
    }
};

// Covers the ways a field can point into the tree: a plain child name ("Shot"), a path below the
// root ("Shot/Area"), a list of paths, and the object that holds the component itself ("QR").
TEST_F(CaptureTemplateTest, FieldsNameObjectsOfTheTemplate) {
    // "Shot" refers to "Camera", which is listed after it, so references have to resolve to
    // objects that come later in the template too.
    auto tpl = nlohmann::json::parse(R"({"name": "Root",
        "components": [{"type": "CaptureTextureToMeshCtrl", "fields": {"m_captureTextureToMesh": "Shot"}}],
        "children": [
          {"name": "Shot", "rect": {},
           "components": [{"type": "CaptureTextureToMesh",
                           "fields": {"captureCamera": "Camera", "captureRectTrans": "Shot/Area", "CaptureObjs": ["Shot/Area"],
                                      "EventParentName": "Board", "_isReverseY": true}}],
           "children": [{"name": "Area", "rect": {}}]},
          {"name": "Camera", "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 1, 1]}}]},
          {"name": "QR", "components": [{"type": "RawImage"},
                                        {"type": "CreateQR", "fields": {"m_EncodeText": "x", "m_QRCode": "QR"}}]}]})");
    std::string error;
    engine::GameObject* root = engine::ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    auto* ctrl = root->GetComponent<CaptureTextureToMeshCtrl>();
    CaptureTextureToMesh* capture = ctrl->m_captureTextureToMesh.Get();
    // Asserted, not just expected, because the checks that follow dereference this pointer.
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->captureRectTrans->Name(), "Area");
    ASSERT_EQ(capture->CaptureObjs.size(), 1u);
    EXPECT_EQ(capture->EventParentName, "Board");
    EXPECT_TRUE(capture->_isReverseY);
    ASSERT_TRUE(capture->captureCamera);
    // The blue background identifies the camera as the one from the template and shows that its
    // own field was applied.
    EXPECT_EQ(capture->captureCamera->BackgroundColor(), glm::vec4(0, 0, 1, 1));
    // The object named by m_QRCode carries a RawImage beside the CreateQR, which the field
    // requires; the first case of the next test leaves it out.
    auto* qr = root->GetTransform().Find("QR")->GetGameObject().GetComponent<CreateQR>();
    EXPECT_EQ(qr->EncodeText(), "x");
    EXPECT_NE(qr->m_QRCode.Get(), nullptr);
}

// A field that cannot be applied makes Instantiate() return null and explain why in `error`.
TEST_F(CaptureTemplateTest, BadFieldsAreRefused) {
    // Each pair is a template and its full message, built as object name, slash, component type,
    // then the field and what it must be. In the first, "R" exists but has no RawImage; others
    // give a number where four are needed, or a string where a list is needed.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "R", "components": [{"type": "CreateQR", "fields": {"m_QRCode": "R"}}]})",
         "R/CreateQR: m_QRCode must name an object of the template with a RawImage"},
        {R"({"name": "R", "components": [{"type": "CapturePng", "fields": {"captureCamera": ""}}]})",
         "R/CapturePng: captureCamera must name an object with a Camera"},
        {R"({"name": "R", "components": [{"type": "Camera", "fields": {"backgroundColor": 1}}]})",
         "R/Camera: backgroundColor must be four numbers"},
        {R"({"name": "R", "components": [{"type": "CaptureTextureToMesh", "fields": {"CaptureObjs": "R"}}]})",
         "R/CaptureTextureToMesh: CaptureObjs must be a list of objects"},
        {R"({"name": "R", "components": [{"type": "CaptureTextureToMeshCtrl", "fields": {"m_captureTextureToMesh": ""}}]})",
         "R/CaptureTextureToMeshCtrl: m_captureTextureToMesh must name an object with a "
         "CaptureTextureToMesh"},
    };
    for (const auto& [text, expected] : cases) {
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(
            engine::ObjectTemplate::Instantiate(nlohmann::json::parse(text), nullptr, error));
        // Compared as a whole, so rewording a message means changing this table as well.
        EXPECT_EQ(error, expected);
    }
}

}  // namespace
}  // namespace dh::test
