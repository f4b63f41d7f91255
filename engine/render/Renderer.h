#pragma once
// Base of everything drawn outside the UI: its materials, sorting layer and order (higher
// orders draw on top within a layer), an optional property block and a switch that keeps it
// from drawing while it stays enabled.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace dh::engine {

class Renderer : public Component {
  public:
    // The first shared material, or null.
    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The renderer's own instance of its first material, made on first use (named
    // "<name> (Instance)") and replacing the shared one; null without a material.
    std::shared_ptr<Material> GetMaterial();

    const std::string& SortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    bool ForceRenderingOff() const { return forceRenderingOff_; }
    void SetForceRenderingOff(bool off) { forceRenderingOff_ = off; }

    bool HasPropertyBlock() const { return block_.has_value(); }
    // An empty block clears the renderer's one.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies the renderer's block into `out` (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;

  private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool firstIsInstance_ = false;
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    bool forceRenderingOff_ = false;
    std::optional<MaterialPropertyBlock> block_;
};

}  // namespace dh::engine
