#pragma once
// Re-bases the sorting orders of an effect shown inside the UI: the renderers, canvases and
// sorting groups of its hierarchy (inactive ones included), collected when it is created.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Canvas.h"

namespace dh {

class PvPUIEffectOrder : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Renderer>> rendererArray;
    std::vector<engine::Ref<engine::Canvas>> canvasArray;
    std::vector<engine::Ref<engine::SortingGroup>> sortingGroupArray;

    // Orders of 1000 or more become viewOrder + (order mod 100); lower ones stay.
    void SetOrder(int32_t viewOrder);
    // Every order becomes viewOrder + (order mod 10), the remainder signed like the order.
    void SetMinOrder(int32_t viewOrder);

    // The creation step: collects the parts anew (template readers run it again once the
    // whole tree has its components).
    void Awake() override;

  private:
    template <class F>
    void ForEachOrder(F&& rebase);
};

}  // namespace dh
