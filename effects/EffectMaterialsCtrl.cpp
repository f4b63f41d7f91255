/*
 * Moves the listed graphics of a view onto private copies of the dissolve materials and feeds
 * those copies. Enabling runs in a fixed order: complete the UI lists, copy the materials into
 * mat, write the rectangle and the parameters into the copies, then hand them to the graphics.
 * From then on apply() refreshes rectangle and amount through whatever material the graphics
 * render with, until ReplaceMat(true) takes the copies off. getProperty and findRenderers work the
 * other way round: they fill the controller's own fields and lists from materials and objects.
 */
#include "effects/EffectMaterialsCtrl.h"

#include <algorithm>

#include "core/LogUtility.h"
#include "effects/HierarchyComponents.h"
#include "engine/anim/SkeletonGraphic.h"

namespace dh {
namespace {

using engine::Material;

// The material a UI graphic renders with (null: the UI's default).
std::shared_ptr<Material> RenderedMaterial(engine::Graphic& g) {
    // Tested first because ReplaceMat gives a rich text its copy as the font's shared material, so
    // that is where the copy has to be looked up.
    if (auto* rich = dynamic_cast<engine::RichTextLabel*>(&g)) return rich->FontSharedMaterial();
    return g.GetMaterial();
}

// Puts the parents' names in front while walking up, so Icon under Card under Root gives
// Root/Card/Icon.
std::string PathOf(const engine::GameObject& go) {
    std::string path = go.Name();
    for (auto* t = go.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

// Lists may hold empty references, as findRenderers stores one for a board image it cannot find,
// so the size alone does not show that a graphic needs a material.
template <class T>
bool AnyListed(const std::vector<engine::Ref<T>>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& r) { return !r.IsNull(); });
}

bool IsPlainText(engine::Text& t) {
    return dynamic_cast<engine::RichTextLabel*>(&t) == nullptr;
}

}  // namespace

// The first choice that is set decides: m_RectTransform, then UvTransform, then the own object. A
// chosen object without a RectTransform gives null and does not fall through to the next. The own
// object is remembered in m_RectTransform, so from then on it also wins over UvTransform.
engine::RectTransform* EffectMaterialsCtrl::rectTransform() {
    if (m_RectTransform)
        return dynamic_cast<engine::RectTransform*>(&m_RectTransform->GetTransform());
    if (UvTransform) return dynamic_cast<engine::RectTransform*>(&UvTransform->GetTransform());
    auto* own = dynamic_cast<engine::RectTransform*>(&GetTransform());
    if (own) m_RectTransform = &GetGameObject();
    return own;
}

engine::Canvas* EffectMaterialsCtrl::Canvas() {
    if (!m_Canvas) {
        // The walk does not stop at the first hit: later ones overwrite it, so the topmost enabled
        // canvas on an active object is cached. The search is repeated only while the reference is
        // empty.
        for (auto* t = &GetTransform(); t; t = t->Parent())
            if (t->GetGameObject().ActiveInHierarchy())
                for (auto* c : t->GetGameObject().GetComponents<engine::Canvas>())
                    if (c->Enabled()) m_Canvas = c;
    }
    return m_Canvas.Get();
}

glm::vec4 EffectMaterialsCtrl::uvRect() {
    engine::RectTransform* rect = rectTransform();
    if (!rect) return glm::vec4(0);
    _corners = rect->GetWorldCorners();
    // Without a canvas the corners stay in world space.
    if (engine::Canvas* canvas = Canvas()) {
        const engine::Transform& root = canvas->RootCanvas()->GetTransform();
        for (auto& corner : _corners) corner = root.InverseTransformPoint(corner);
    }
    // Corners 0 and 2 lie diagonally opposite. Taking min and max keeps the result ordered for a
    // mirrored rectangle too: (3, 1) and (-1, 5) give (-1, 1, 3, 5).
    const glm::vec3 a = _corners[0], b = _corners[2];
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void EffectMaterialsCtrl::OnEnable() {
    for (const auto& ref : m_UIInfoList.DynamicObjects) {
        if (!ref) continue;
        if (auto* image = ref->GetComponent<engine::Image>()) {
            // The list outlives a disable, so without this check enabling again would add the same
            // image once more.
            auto& images = m_UIInfoList.images;
            if (std::find(images.begin(), images.end(), engine::Ref<engine::Image>(image)) ==
                images.end())
                images.push_back(image);
        }
        // Only one skeleton is kept: the last dynamic object that has one wins, and objects
        // without one leave the listed skeleton in place.
        if (auto* skeleton = ref->GetComponentInChildren<engine::SkeletonGraphic>(true))
            m_UIInfoList.skeleton = skeleton;
    }
    CreateMat();
    // Rectangle and parameters go in before ReplaceMat, so the graphics never receive a copy that
    // still holds the authored values.
    const glm::vec4 rect = uvRect();
    for (const auto& m : mat)
        if (m->HasProperty("_UvRect")) m->SetVector("_UvRect", rect);
    updateProperty();
    ReplaceMat(false);
}

// The order is fixed, as ReplaceMat takes mat[0] for the copy of ReplaceMaterial and mat[1] for
// the rich text one. Clearing first drops the copies of an earlier enabling.
void EffectMaterialsCtrl::CreateMat() {
    mat.clear();
    if (ReplaceMaterial) mat.push_back(Material::Copy(*ReplaceMaterial));
    if (RichTextReplaceMaterial && !m_UIInfoList.rich_texts.empty())
        mat.push_back(Material::Copy(*RichTextReplaceMaterial));
}

// One flag serves both material fields, so only the first missing one is logged per controller.
bool EffectMaterialsCtrl::Authored(const std::shared_ptr<Material>& material, const char* field) {
    if (material) return true;
    if (!reportedAuthoringError_) {
        reportedAuthoringError_ = true;
        LogUtility::LogError("EffectMaterialsCtrl on \"" + PathOf(GetGameObject()) + "\": " +
                             field + " is not set; the graphics that need it keep their materials");
    }
    return false;
}

// With Clear, images, plain texts and the skeleton get null, while rich texts get the authored
// RichTextReplaceMaterial itself. Clearing does not need mat, so it also works when no copies were
// made.
void EffectMaterialsCtrl::ReplaceMat(bool Clear) {
    const UIInfoList& ui = m_UIInfoList;
    const bool needsMain = AnyListed(ui.images) || AnyListed(ui.texts) || AnyListed(ui.mimages) ||
                           !ui.skeleton.IsNull();
    // The copy of ReplaceMaterial, when it was made (enabling makes it).
    const std::shared_ptr<Material> main = !mat.empty() && ReplaceMaterial ? mat[0] : nullptr;
    if (needsMain && Authored(ReplaceMaterial, "ReplaceMaterial") && (Clear || main)) {
        const std::shared_ptr<Material> value = Clear ? nullptr : main;
        for (const auto& image : ui.images)
            if (image) image->SetMaterial(value);
        for (const auto& text : ui.texts)
            if (text) text->SetMaterial(value);
    }
    if (AnyListed(ui.rich_texts) && Authored(RichTextReplaceMaterial, "RichTextReplaceMaterial") &&
        (Clear || mat.size() > 1)) {
        for (const auto& rich : ui.rich_texts)
            if (rich) rich->SetFontSharedMaterial(Clear ? RichTextReplaceMaterial : mat[1]);
    }
    // Tests ReplaceMaterial directly, since the Authored call above has already reported a missing
    // one.
    if (needsMain && ReplaceMaterial && (Clear || main)) {
        const std::shared_ptr<Material> value = Clear ? nullptr : main;
        for (const auto& image : ui.mimages)
            if (image) image->SetMaterial(value);
        if (ui.skeleton) ui.skeleton->SetMaterial(value);
    }
}

void EffectMaterialsCtrl::apply() {
    if (!Dissolve) return;
    const glm::vec4 rect = uvRect();
    for (engine::Graphic* g : ComponentsInChildren<engine::Graphic>(GetGameObject(), false)) {
        if (!g->IsActiveAndEnabled()) continue;
        const std::shared_ptr<Material> m = RenderedMaterial(*g);
        if (!m) continue;
        if (m->HasProperty("_UvRect")) {
            // Compares squared distance with about 1e-10, so the vector is rewritten only when it
            // moved by roughly 0.00001 or more: a shift of 0.001 gives 1e-6 and is written, one of
            // 0.000001 gives 1e-12 and is skipped.
            const glm::vec4 d = m->GetVector("_UvRect") - rect;
            if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w >= 9.99999944e-11f)
                m->SetVector("_UvRect", rect);
        }
        if (m->HasProperty("_Rongjie")) m->SetFloat("_Rongjie", m_Rongjie);
    }
}

// pid matters only with UseProfiles. A bad index is logged once and ends the loop, because it
// would fail the same way for the next copy; with no copies nothing is logged.
void EffectMaterialsCtrl::updateProperty(int32_t pid) {
    for (const auto& m : mat) {
        if (!UseProfiles) {
            updateProperty(*m);
        } else if (pid >= 0 && pid < static_cast<int32_t>(Profiles.size())) {
            updateProperty(Profiles[pid], *m);
        } else {
            LogUtility::LogError("EffectMaterialsCtrl on \"" + PathOf(GetGameObject()) +
                                 "\": no profile " + std::to_string(pid));
            return;
        }
    }
}

void EffectMaterialsCtrl::updateProperty(Material& m) {
    if (!Dissolve) {
        m.DisableKeyword("DISSOLVE");
        m.SetFloat("_Dissolve", 0);
        return;
    }
    m.EnableKeyword("DISSOLVE");
    m.SetFloat("_Dissolve", 1);
    m.SetTexture("_NoiseTex", m_NoiseTex);
    m.SetVector("_NoiseTex_ST", m_NoiseTex_ST);
    m.SetTexture("_RampTex", m_RampTex);
    m.SetFloat("_Rongjie", m_Rongjie);
    m.SetFloat("_EdgeWidth", m_EdgeWidth);
    m.SetColor("_EdgeColor", m_EdgeColor);
    m.SetColor("_MainColor", m_MainColor);
}

// Unlike the overload above, this does not write the dissolve amount; with profiles it reaches the
// materials through apply().
void EffectMaterialsCtrl::updateProperty(const PropertiesProfile& profile, Material& m) {
    if (!Dissolve) {
        m.DisableKeyword("DISSOLVE");
        m.SetFloat("_Dissolve", 0);
        return;
    }
    m.EnableKeyword("DISSOLVE");
    m.SetFloat("_Dissolve", 1);
    m.SetTexture("_NoiseTex", profile.m_NoiseTex);
    m.SetVector("_NoiseTex_ST", profile.m_NoiseTex_ST);
    m.SetTexture("_RampTex", profile.m_RampTex);
    m.SetFloat("_EdgeWidth", profile.m_EdgeWidth);
    m.SetColor("_EdgeColor", profile.m_EdgeColor);
    m.SetColor("_MainColor", profile.m_MainColor);
}

// Without profiles the target materials write into the same fields, so the last one that is set
// wins. With profiles material i fills profile i, and materials beyond the last profile are
// ignored.
void EffectMaterialsCtrl::getProperty() {
    for (int32_t i = 0; i < static_cast<int32_t>(TargetMats.size()); ++i) {
        if (!UseProfiles)
            getProperty(i);
        else if (i < static_cast<int32_t>(Profiles.size()))
            getProperty(Profiles[i], i);
    }
}

// An index out of range or an empty slot leaves the fields as they were.
void EffectMaterialsCtrl::getProperty(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(TargetMats.size()) || !TargetMats[i]) return;
    const Material& m = *TargetMats[i];
    m_NoiseTex = m.GetTexture("_NoiseTex");
    m_NoiseTex_ST = m.GetVector("_NoiseTex_ST");
    m_RampTex = m.GetTexture("_RampTex");
    m_Rongjie = m.GetFloat("_Rongjie");
    m_EdgeWidth = m.GetFloat("_EdgeWidth");
    m_EdgeColor = m.GetColor("_EdgeColor");
    m_MainColor = m.GetColor("_MainColor");
}

void EffectMaterialsCtrl::getProperty(PropertiesProfile& profile, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(TargetMats.size()) || !TargetMats[i]) return;
    const Material& m = *TargetMats[i];
    profile.m_NoiseTex = m.GetTexture("_NoiseTex");
    profile.m_NoiseTex_ST = m.GetVector("_NoiseTex_ST");
    profile.m_RampTex = m.GetTexture("_RampTex");
    profile.m_EdgeWidth = m.GetFloat("_EdgeWidth");
    profile.m_EdgeColor = m.GetColor("_EdgeColor");
    profile.m_MainColor = m.GetColor("_MainColor");
}

// Masks are handled before Prefabs, because the images found below a mask must be known by then to
// be kept out of the plain list. DynamicObjects and the skeleton are not touched.
void EffectMaterialsCtrl::findRenderers() {
    UIInfoList& ui = m_UIInfoList;
    ui.images.clear();
    ui.texts.clear();
    ui.mimages.clear();
    ui.rich_texts.clear();
    for (MaskInfos& info : m_MaskInfos) {
        if (!info.MaskObject) continue;
        for (auto* image : ComponentsInChildren<engine::Image>(*info.MaskObject, false))
            ui.mimages.push_back(image);
        if (auto* image = info.MaskObject->GetComponent<engine::Image>()) {
            const auto& sprite = image->GetSprite();
            if (sprite && sprite->texture && sprite->texture->Width() > 0 &&
                sprite->texture->Height() > 0) {
                const float w = static_cast<float>(sprite->texture->Width());
                const float h = static_cast<float>(sprite->texture->Height());
                const engine::Rect& r = sprite->rect;
                // The sprite's pixel rectangle as a fraction of its texture: x 128, y 64, 256 by
                // 128 in a 512 by 256 texture gives (0.25, 0.25, 0.75, 0.75). The size check above
                // prevents a division by zero.
                info.uvRect = {r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h};
            }
            info.MaskRect = info.MaskObject;
            info.m_MaskTex = sprite ? sprite->texture : nullptr;
        }
    }
    for (const auto& prefab : Prefabs) {
        if (!prefab) continue;
        for (auto* image : ComponentsInChildren<engine::Image>(*prefab, false))
            if (std::find(ui.mimages.begin(), ui.mimages.end(),
                          engine::Ref<engine::Image>(image)) == ui.mimages.end())
                ui.images.push_back(image);
        for (auto* text : ComponentsInChildren<engine::Text>(*prefab, false)) {
            if (IsPlainText(*text))
                ui.texts.push_back(text);
            else
                ui.rich_texts.push_back(static_cast<engine::RichTextLabel*>(text));
        }
    }
    if (AutoFindChessboards)
        for (const char* path :
             {"BackLayer/Back/ef_zengqiang_Back", "ItemLayer/ef_zengqiang_Front"}) {
            engine::Transform* t = GetTransform().Find(path);
            // A missing path or image is stored as an empty reference, which the loops in
            // ReplaceMat skip.
            ui.images.push_back(t ? t->GetGameObject().GetComponent<engine::Image>() : nullptr);
        }
}

}  // namespace dh
