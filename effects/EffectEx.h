#pragma once
// Material helpers of the effects.
#include "engine/render/Material.h"

namespace dh {

class EffectEx {
  public:
    // Copies the dissolve properties (mask, dissolve texture, their tiling and the dissolve,
    // noise and scroll values) from TargetMat into Mat; returns Mat.
    static engine::Material& CopyDissovleProperty(engine::Material& Mat,
                                                  const engine::Material& TargetMat);
};

}  // namespace dh
