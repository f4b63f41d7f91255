#pragma once
// Clips every graphic below it to its own rectangle.
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace dh::engine {

class RectMask2D : public Component {
  protected:
    void Awake() override { EnsureRectTransform(GetGameObject()); }
};

}  // namespace dh::engine
