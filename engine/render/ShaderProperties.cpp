/*
 * Stores named values as variants and converts them on reading. Setters funnel through Set and
 * getters through Find, so a missing name and an unsuitable kind both end in a zero or null
 * result.
 */
#include "engine/render/ShaderProperties.h"

namespace dh::engine {

std::vector<std::string> ShaderProperties::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, value] : values_) names.push_back(name);
    return names;
}

void ShaderProperties::Set(std::string_view name, Value value) {
    // Searching with the view first avoids building a string when the name already exists.
    if (auto it = values_.find(name); it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(name), std::move(value));
}

const ShaderProperties::Value* ShaderProperties::Find(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

// Reads plain floats only; a colour or vector gives 0, not its first component.
float ShaderProperties::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    if (!v) return 0;
    if (auto* f = std::get_if<float>(v)) return *f;
    return 0;
}

// A float widens into x: 0.5 reads as (0.5, 0, 0, 0), which as a colour has zero alpha. A texture
// reads as all zeros.
glm::vec4 ShaderProperties::GetVector(std::string_view name) const {
    const Value* v = Find(name);
    if (!v) return glm::vec4(0);
    if (auto* c = std::get_if<ColorValue>(v)) return c->rgba;
    if (auto* vec = std::get_if<glm::vec4>(v)) return *vec;
    if (auto* f = std::get_if<float>(v)) return glm::vec4(*f, 0, 0, 0);
    return glm::vec4(0);
}

glm::vec4 ShaderProperties::GetColor(std::string_view name) const {
    return GetVector(name);
}

std::shared_ptr<Texture2D> ShaderProperties::GetTexture(std::string_view name) const {
    const Value* v = Find(name);
    if (!v) return nullptr;
    if (auto* t = std::get_if<std::shared_ptr<Texture2D>>(v)) return *t;
    return nullptr;
}

}  // namespace dh::engine
