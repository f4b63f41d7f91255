/*
 * Manages a renderer's material list and its optional block of overrides. The first material
 * starts out shared and is swapped for a private copy when GetMaterial is first called;
 * firstIsInstance_ records that swap.
 */
#include "engine/render/Renderer.h"

namespace dh::engine {

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
    // Without this reset, GetMaterial would hand out the newly shared material itself, and edits
    // would reach its other users.
    firstIsInstance_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    firstIsInstance_ = false;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    if (materials_.empty() || !materials_.front()) return nullptr;
    if (!firstIsInstance_) {
        auto instance = Material::Copy(*materials_.front());
        instance->SetName(instance->Name() + " (Instance)");
        materials_.front() = std::move(instance);
        firstIsInstance_ = true;
    }
    return materials_.front();
}

// Stores a copy, so later changes to the caller's block need another call to take effect.
void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    if (block.IsEmpty())
        block_.reset();
    else
        block_ = block;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    out = block_ ? *block_ : MaterialPropertyBlock{};
}

}  // namespace dh::engine
