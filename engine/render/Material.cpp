/*
 * Builds a material from a shader's name and default values, makes renamed clones, and removes
 * keywords.
 */
#include "engine/render/Material.h"

namespace dh::engine {

// The name is read before the pointer is moved; afterwards the parameter is empty, so the body
// tests the member.
Material::Material(std::shared_ptr<Shader> shader)
    : name_(shader ? shader->Name() : "New Material"), shader_(std::move(shader)) {
    if (shader_) properties_ = shader_->Defaults();
}

std::shared_ptr<Material> Material::Instantiate(const Material& source) {
    auto copy = Copy(source);
    // Cloning a clone appends again: "Fire(Clone)(Clone)".
    copy->name_ += "(Clone)";
    return copy;
}

void Material::DisableKeyword(std::string_view keyword) {
    if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

}  // namespace dh::engine
