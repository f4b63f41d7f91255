/*
 * Overwrites the local scales with absolute values, so repeated updates do not compound, then
 * raises OnUpdateScale.
 */
#include "ui/AdjustScreenScale.h"

#include "engine/core/Transform.h"
#include "ui/AdjustManager.h"

namespace dh {

float AdjustScreenScale::ClampedScale() const {
    const float a = AdjustManager::Instance().AdjustScaleX();
    if (min == max || a < min) return min;
    return a > max ? max : a;
}

void AdjustScreenScale::UpdateScale() {
    const float s = ClampedScale();
    glm::vec3 scale(1);
    // A true flag keeps that axis at 1. At s = 0.8 the other axes get 0.8 and the filterOut
    // objects 1.25.
    if (axis.size() == 3)
        for (int i = 0; i < 3; ++i) scale[i] = axis[i] ? 1 : s;
    GetTransform().SetLocalScale(scale);
    for (const auto& ref : filterOut)
        if (engine::GameObject* go = ref.Get()) go->GetTransform().SetLocalScale(glm::vec3(1 / s));
    OnUpdateScale.Invoke();
}

}  // namespace dh
