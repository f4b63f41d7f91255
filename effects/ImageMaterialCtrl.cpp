/*
 * Relays animated values from a renderer's property block to the materials the UI really draws
 * with. Awake finds the parts and stops the renderer from drawing; each LateUpdate then notes the
 * font's original material, makes private copies where needed, reads the block and writes the
 * enabled properties into the copies. Disabling or destroying puts the source material back and
 * drops the block.
 */
#include "effects/ImageMaterialCtrl.h"

#include "effects/EffectEx.h"
#include "engine/core/GameObject.h"

namespace dh {
namespace {

// Copies are recognised by name alone, so a source material with "Clone" in its name gets no
// private copy.
bool IsCopy(const std::shared_ptr<engine::Material>& m) {
    return m && m->Name().find("Clone") != std::string::npos;
}

}  // namespace

void ImageMaterialCtrl::Awake() {
    m_MeshRenderer = GetGameObject().GetComponent<engine::MeshRenderer>();
    if (m_MeshRenderer) m_MeshRenderer->SetForceRenderingOff(true);
    m_MaterialPropertyBlock = std::make_unique<engine::MaterialPropertyBlock>();
    m_maskableGraphic = GetGameObject().GetComponent<engine::Graphic>();
    if (!m_Image) m_Image = dynamic_cast<engine::Image*>(m_maskableGraphic.Get());
    if (!m_RichText) m_RichText = dynamic_cast<engine::RichTextLabel*>(m_maskableGraphic.Get());
}

void ImageMaterialCtrl::OnEnable() {
    // Restore drops the block on disable, so enabling again needs a new one.
    if (!m_MaterialPropertyBlock)
        m_MaterialPropertyBlock = std::make_unique<engine::MaterialPropertyBlock>();
}

void ImageMaterialCtrl::LateUpdate() {
    // Has to run before MakeCopies, which replaces the font's material with a copy and hides the
    // original from view.
    TakeSourceMaterial();
    if (!m_MeshRenderer || !m_MeshRenderer->HasPropertyBlock() || !m_MaterialPropertyBlock) return;
    MakeCopies();
    m_MeshRenderer->GetPropertyBlock(*m_MaterialPropertyBlock);
    if (m_ImageMat) CopyProperties(*m_ImageMat);
    if (fontMat_) CopyProperties(*fontMat_);
}

void ImageMaterialCtrl::TakeSourceMaterial() {
    if (!m_RichText) return;
    const auto& font = m_RichText->FontSharedMaterial();
    if (!font || IsCopy(font) || font == m_SourceMat) return;
    m_SourceMat = font;
    if (m_MeshRenderer) m_MeshRenderer->SetSharedMaterial(font);
}

void ImageMaterialCtrl::MakeCopies() {
    if (m_Image && !IsCopy(m_Image->GetMaterial())) {
        const auto& current = m_Image->GetMaterial();
        // An image without a material gets a fresh default one, so there is something to write to.
        m_ImageMat = engine::Material::Instantiate(
            current ? *current : engine::Material("Default UI Material"));
        m_Image->SetMaterial(m_ImageMat);
    }
    if (m_RichText && m_RichText->FontSharedMaterial() &&
        !IsCopy(m_RichText->FontSharedMaterial())) {
        fontMat_ = engine::Material::Instantiate(*m_RichText->FontSharedMaterial());
        if (m_TargetMat) EffectEx::CopyDissovleProperty(*fontMat_, *m_TargetMat);
        // Set on the copy, so other labels sharing the font material are unaffected.
        fontMat_->EnableKeyword("DISSOLVE");
        m_RichText->SetFontSharedMaterial(fontMat_);
    }
}

// Types match by exact text and unknown ones are skipped. For a texture only the "_ST" vector is
// copied, not the texture: "_MainTex" transfers "_MainTex_ST".
void ImageMaterialCtrl::CopyProperties(engine::Material& target) const {
    const engine::MaterialPropertyBlock& block = *m_MaterialPropertyBlock;
    for (const Data& d : Property) {
        if (!d.enable) continue;
        if (d.type == "Color")
            target.SetColor(d.name, block.GetColor(d.name));
        else if (d.type == "Float" || d.type == "Range")
            target.SetFloat(d.name, block.GetFloat(d.name));
        else if (d.type == "Vector")
            target.SetVector(d.name, block.GetVector(d.name));
        else if (d.type == "Texture")
            target.SetVector(d.name + "_ST", block.GetVector(d.name + "_ST"));
    }
}

void ImageMaterialCtrl::Restore() {
    // Without a source material the copies stay in place.
    if (m_SourceMat) {
        if (m_Image) m_Image->SetMaterial(m_SourceMat);
        if (m_RichText) m_RichText->SetFontSharedMaterial(m_SourceMat);
    }
    m_MaterialPropertyBlock.reset();
}

}  // namespace dh
