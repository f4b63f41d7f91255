#pragma once
// Per-renderer overrides of shader values, applied on top of the renderer's material without
// copying it. Animations write their material properties into a renderer's block.
#include "engine/render/ShaderProperties.h"

namespace dh::engine {

class MaterialPropertyBlock : public ShaderProperties {
  public:
    bool IsEmpty() const { return Empty(); }
};

}  // namespace dh::engine
