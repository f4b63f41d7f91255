/*
 * Caches references to the renderers, canvases and sorting groups of the object's tree, then
 * rewrites their sorting orders on request. Both setters pass a callback to ForEachOrder, which
 * edits a copy of the order and returns whether it is written back.
 */
#include "effects/PvPUIEffectOrder.h"

#include "effects/HierarchyComponents.h"

namespace dh {

void PvPUIEffectOrder::Awake() {
    rendererArray.clear();
    canvasArray.clear();
    sortingGroupArray.clear();
    for (auto* r : ComponentsInChildren<engine::Renderer>(GetGameObject(), true))
        rendererArray.push_back(r);
    for (auto* c : ComponentsInChildren<engine::Canvas>(GetGameObject(), true))
        canvasArray.push_back(c);
    for (auto* g : ComponentsInChildren<engine::SortingGroup>(GetGameObject(), true))
        sortingGroupArray.push_back(g);
}

template <class F>
void PvPUIEffectOrder::ForEachOrder(F&& rebase) {
    auto apply = [&](auto& list) {
        for (auto& ref : list)
            if (ref) {
                int order = ref->SortingOrder();
                if (rebase(order)) ref->SetSortingOrder(order);
            }
    };
    apply(rendererArray);
    apply(canvasArray);
    apply(sortingGroupArray);
}

void PvPUIEffectOrder::SetOrder(int32_t viewOrder) {
    ForEachOrder([&](int& order) {
        if (order < 1000) return false;
        // With viewOrder 2000 an order of 1234 becomes 2034. The result is the new stored order,
        // so the next call works from 2034.
        order = viewOrder + order % 100;
        return true;
    });
}

void PvPUIEffectOrder::SetMinOrder(int32_t viewOrder) {
    ForEachOrder([&](int& order) {
        // With viewOrder 2000, 1234 gives 2004 and -13 gives 1997.
        order = viewOrder + order % 10;  // C++ keeps the dividend's sign, as wanted
        return true;
    });
}

}  // namespace dh
