#pragma once
// Sorts the renderers below its object together, at its own sorting layer and order.
#include <string>

#include "engine/core/Component.h"

namespace dh::engine {

class SortingGroup : public Component {
  public:
    const std::string& SortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

  private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
};

}  // namespace dh::engine
