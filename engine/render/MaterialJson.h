#pragma once
// A material written inline in a template or asset:
//   {"name": "Dissolve", "shader": "UI/Dissolve", "floats": {"_Rongjie": 0},
//    "colors": {"_EdgeColor": [1, 1, 1, 1]}, "vectors": {"_NoiseTex_ST": [1, 1, 0, 0]},
//    "keywords": ["DISSOLVE"]}
// A named shader that is not registered is registered with no properties of its own.
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/render/Material.h"

namespace dh::engine {

Result<std::shared_ptr<Material>> ReadMaterial(const nlohmann::json& j);

}  // namespace dh::engine
