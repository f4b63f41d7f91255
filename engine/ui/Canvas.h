#pragma once
// A canvas: the root of a tree of graphics drawn together. Root canvases cover the screen
// (their rectangle is the screen divided by the scale factor of a CanvasScaler beside them,
// world units are screen pixels); a nested canvas with override sorting draws as a batch of
// its own with its own sorting order, one without draws with the canvas above it.
// Batches draw by ascending sorting order, ties in hierarchy order; graphics inside a batch
// in hierarchy order (later siblings on top).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Graphic.h"

namespace dh::engine {

// A graphic with its screen box and the clip of the rect masks at and above it.
struct PlacedGraphic {
    Graphic* graphic;
    ScreenBox box;
    std::optional<ScreenBox> clip;
};

class Canvas : public Component {
  public:
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& SortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // True for a root canvas and for a nested one with override sorting.
    bool IsSortingBatch() const { return IsRootCanvas() || overrideSorting_; }
    // The root canvas's scale factor (1 without a scaler).
    float ScaleFactor();

    // Sizes this root canvas to the device screen (nothing for a nested canvas).
    void ApplyScreenLayout();
    // The graphics of this batch in draw order (active and enabled ones, nested batches left out).
    std::vector<Graphic*> GraphicsInDrawOrder() const;
    // The same graphics placed on the screen, found in one walk down the batch (each object's
    // matrix and rectangle from its parent's instead of again from the root).
    std::vector<PlacedGraphic> PlacedGraphicsInDrawOrder() const;

    // Every active sorting batch in the current engine, in draw order.
    static std::vector<Canvas*> BatchesInDrawOrder();
    // Every active graphic in the current engine, in draw order (the last one is on top).
    static std::vector<Graphic*> AllGraphicsInDrawOrder();
    // Lays every enabled root canvas out for the current screen size.
    static void UpdateScreenLayouts();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { ApplyScreenLayout(); }

  private:
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
    bool overrideSorting_ = false;
};

}  // namespace dh::engine
