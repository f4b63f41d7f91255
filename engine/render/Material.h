#pragma once
// A material: a name, an optional shader, a bag of shader values and a set of enabled shader
// keywords. Materials are shared values (std::shared_ptr); `Copy` makes an independent one
// with the same name, `Instantiate` one named "<name>(Clone)".
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

namespace dh::engine {

class Material {
  public:
    explicit Material(std::string name = "New Material") : name_(std::move(name)) {}
    // Named after the shader, starting with the shader's defaults.
    explicit Material(std::shared_ptr<Shader> shader);

    static std::shared_ptr<Material> Copy(const Material& source) {
        return std::make_shared<Material>(source);
    }
    static std::shared_ptr<Material> Instantiate(const Material& source);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<Shader>& GetShader() const { return shader_; }

    bool HasProperty(std::string_view name) const { return properties_.Has(name); }
    float GetFloat(std::string_view name) const { return properties_.GetFloat(name); }
    glm::vec4 GetColor(std::string_view name) const { return properties_.GetColor(name); }
    glm::vec4 GetVector(std::string_view name) const { return properties_.GetVector(name); }
    std::shared_ptr<Texture2D> GetTexture(std::string_view name) const {
        return properties_.GetTexture(name);
    }
    void SetFloat(std::string_view name, float value) { properties_.SetFloat(name, value); }
    void SetColor(std::string_view name, glm::vec4 value) { properties_.SetColor(name, value); }
    void SetVector(std::string_view name, glm::vec4 value) { properties_.SetVector(name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> value) {
        properties_.SetTexture(name, std::move(value));
    }
    const ShaderProperties& Properties() const { return properties_; }

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const {
        return keywords_.find(keyword) != keywords_.end();
    }
    std::vector<std::string> ShaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

  private:
    std::string name_;
    std::shared_ptr<Shader> shader_;
    ShaderProperties properties_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace dh::engine
