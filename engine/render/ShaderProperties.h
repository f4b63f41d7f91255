#pragma once
// A bag of named shader values: floats, colours, vectors (4 floats) and textures. Shared by
// materials and property blocks. A name holds one value; setting it under another kind
// replaces it.
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/net/Texture2D.h"

namespace dh::engine {

class ShaderProperties {
  public:
    bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
    bool Empty() const { return values_.empty(); }
    void Clear() { values_.clear(); }
    std::vector<std::string> Names() const;

    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetColor(std::string_view name, glm::vec4 value) { Set(name, ColorValue{value}); }
    void SetVector(std::string_view name, glm::vec4 value) { Set(name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> value) {
        Set(name, std::move(value));
    }

    // The stored value, converted where it makes sense (a colour reads as a vector and back);
    // zero, transparent black or null when the name is absent or holds a texture.
    float GetFloat(std::string_view name) const;
    glm::vec4 GetColor(std::string_view name) const;
    glm::vec4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;

  private:
    // Colours are kept apart from vectors so that a bag knows what each name holds.
    struct ColorValue {
        glm::vec4 rgba;
    };
    using Value = std::variant<float, ColorValue, glm::vec4, std::shared_ptr<Texture2D>>;

    void Set(std::string_view name, Value value);
    const Value* Find(std::string_view name) const;

    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace dh::engine
