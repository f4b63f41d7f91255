/*
 * Keeps shaders by name in a registry fetched from the current engine's services, so a lookup
 * depends on which engine is current.
 */
#include "engine/render/Shader.h"

#include <map>

#include "engine/core/Services.h"

namespace dh::engine {
namespace {

struct ShaderRegistry {
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
};

ShaderRegistry& Registry() {
    return Services::Current().Get<ShaderRegistry>();
}

}  // namespace

std::shared_ptr<Shader> Shader::Register(std::string name, ShaderProperties defaults) {
    // The name is copied here because the next line moves it into the map key.
    auto shader = std::make_shared<Shader>(name, std::move(defaults));
    // Materials holding a replaced shader keep it alive through their own pointers.
    Registry().shaders[std::move(name)] = shader;
    return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& shaders = Registry().shaders;
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second;
}

}  // namespace dh::engine
