#pragma once
// A shader stand-in: a name and the properties it declares with their defaults. Shaders are
// registered per engine and found by name; a material made on a shader starts with its
// defaults, so a material "has" exactly the properties its shader declares (plus any set
// on it later).
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/ShaderProperties.h"

namespace dh::engine {

class Shader {
  public:
    Shader(std::string name, ShaderProperties defaults)
        : name_(std::move(name)), defaults_(std::move(defaults)) {}

    const std::string& Name() const { return name_; }
    const ShaderProperties& Defaults() const { return defaults_; }

    // Registers (or replaces) a shader of the current engine.
    static std::shared_ptr<Shader> Register(std::string name, ShaderProperties defaults = {});
    // The registered shader of that name, or null.
    static std::shared_ptr<Shader> Find(std::string_view name);

  private:
    std::string name_;
    ShaderProperties defaults_;
};

}  // namespace dh::engine
