#pragma once
// Dissolve of a card view. While enabled, the listed UI graphics of the view render with
// private copies of a dissolve material (images, plain texts, masked images and the skeleton
// with a copy of ReplaceMaterial, rich texts with one of RichTextReplaceMaterial), the dissolve
// parameters are written into the copies, and every frame the view's rectangle ("_UvRect", in
// the root canvas's space) and the dissolve amount ("_Rongjie") are kept up to date in the
// materials of the graphics below. Disabling takes the copies off again.
// A listed graphic whose replacement material was not authored keeps its material; the
// authoring error is logged once per controller, naming its object.
#include <array>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "config/MaskInfos.h"
#include "config/PropertiesProfile.h"
#include "config/UIInfoList.h"
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"

namespace dh {

class EffectMaterialsCtrl : public engine::Component {
  public:
    engine::Ref<engine::GameObject> UvTransform;  // its rectangle; the own one when empty
    engine::Ref<engine::GameObject> m_RectTransform;
    std::shared_ptr<engine::Material> ReplaceMaterial;
    std::shared_ptr<engine::Material> RichTextReplaceMaterial;
    bool AutoFindChessboards = false;
    std::vector<engine::Ref<engine::GameObject>> Prefabs;
    std::vector<std::shared_ptr<engine::Material>> TargetMats{nullptr};
    std::vector<std::shared_ptr<engine::Material>> mat;
    UIInfoList m_UIInfoList;
    std::vector<MaskInfos> m_MaskInfos;
    bool Dissolve = false;
    std::shared_ptr<engine::Texture2D> m_NoiseTex;
    glm::vec4 m_NoiseTex_ST{1, 1, 0, 0};
    std::shared_ptr<engine::Texture2D> m_RampTex;
    float m_Rongjie = 0;
    float m_EdgeWidth = 0.4010939f;
    glm::vec4 m_EdgeColor{1, 1, 1, 1};
    glm::vec4 m_MainColor{1, 1, 1, 1};
    bool UseProfiles = false;
    std::vector<PropertiesProfile> Profiles;
    int32_t ProfileId = 0;

    // The rectangle the dissolve spans (see the fields above); null when the object has none.
    engine::RectTransform* rectTransform();
    void ReplaceMat(bool Clear);
    virtual void getProperty();
    virtual void updateProperty() { updateProperty(ProfileId); }
    virtual void updateProperty(int32_t pid);
    // The per-frame step.
    virtual void apply();
    virtual void CreateMat();
    virtual void getProperty(int32_t TargetMatIndex);
    virtual void updateProperty(engine::Material& Mat);
    virtual void getProperty(PropertiesProfile& Profile, int32_t TargetMatIndex);
    virtual void updateProperty(const PropertiesProfile& Profile, engine::Material& Mat);
    // Authoring: rebuilds the graphic lists from Prefabs, m_MaskInfos and the board images.
    void findRenderers();

  protected:
    void OnDestroy() override { ReplaceMat(true); }
    void OnDisable() override { ReplaceMat(true); }
    void OnEnable() override;
    // After the regular step, so the amount an animation gave this frame reaches the materials.
    void LateUpdate() override { apply(); }

  private:
    engine::Canvas* Canvas();
    // xMin, yMin, xMax, yMax.
    glm::vec4 uvRect();
    // False (the error logged once) when `material` is missing for listed graphics.
    bool Authored(const std::shared_ptr<engine::Material>& material, const char* field);

    engine::Ref<engine::Canvas> m_Canvas;
    std::array<glm::vec3, 4> _corners{};
    bool reportedAuthoringError_ = false;
};

}  // namespace dh
