#pragma once
// An image drawn nine-sliced and filled at once (a health bar with rounded ends): the sprite's
// border keeps its size (divided by m_PixelsPerUnitMultiplier) while the centre stretches, and
// the slices are cut where the fill amount ends along the fill direction, each cut slice
// keeping the texture coordinates of the part it still covers. The mesh is the image's
// geometry (UIMesh); pointer hits count only on the filled part and, with an alpha threshold
// above 0, only where the sprite's alpha reaches it.
#include <memory>

#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "ui/UIMesh.h"

namespace dh {

enum class FillDirection : int32_t { Right = 0, Left = 1, Up = 2, Down = 3 };

class SlicedFilledImage : public engine::Image, public engine::IRaycastFilter {
  public:
    std::shared_ptr<engine::Sprite> m_Sprite;
    std::shared_ptr<engine::Sprite> overrideSprite;  // drawn instead of m_Sprite when set
    FillDirection m_FillDirection = FillDirection::Right;
    float m_FillAmount = 1;
    bool m_FillCenter = true;
    float m_PixelsPerUnitMultiplier = 1;
    float alphaHitTestMinimumThreshold = 0;

    const std::shared_ptr<engine::Sprite>& ActiveSprite() const {
        return overrideSprite ? overrideSprite : m_Sprite;
    }
    // Up to nine quads (two triangles each), cut at the fill amount; empty at amount 0.
    void OnPopulateMesh(UIMesh& mesh) const;
    bool IsRaycastLocationValid(glm::vec2 screen) const override;
    const engine::Texture2D* MainTexture() const override;

  protected:
    bool PopulateMesh(UIMesh& mesh) const override {
        OnPopulateMesh(mesh);
        return true;
    }

  private:
    // The filled part of the rectangle, relative to the pivot: min and max corners.
    std::pair<glm::vec2, glm::vec2> FilledBox() const;
};

}  // namespace dh
