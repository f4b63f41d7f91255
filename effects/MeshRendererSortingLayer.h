#pragma once
// Puts its object's mesh renderer on a sorting layer and order when enabled.
#include <string>

#include "engine/core/Component.h"

namespace dh {

class MeshRendererSortingLayer : public engine::Component {
  public:
    std::string sortingLayerName = "Default";
    int32_t sortingOrder = 0;

  protected:
    void OnEnable() override;
};

}  // namespace dh
