#pragma once
// An image whose geometry can be mirrored horizontally and/or vertically about the centre of
// its rectangle.
#include "engine/ui/Image.h"
#include "ui/UIMesh.h"

namespace dh {

class Image2 : public engine::Image {
  public:
    bool FlipHorizontal() const { return flipHor; }
    bool FlipVertical() const { return flipVer; }
    void SetFlipHorizontal(bool flip) { flipHor = flip; }
    void SetFlipVertical(bool flip) { flipVer = flip; }

    // The image's quad (positions relative to the pivot, the sprite's texture coordinates),
    // then mirrored as set.
    void OnPopulateMesh(UIMesh& mesh) const;
    // Mirrors every vertex about the rectangle's centre on the flipped axes.
    void ModifyMesh(UIMesh& mesh) const;

  protected:
    // Drawn from its mesh while flipped; unflipped it draws as a plain image.
    bool PopulateMesh(UIMesh& mesh) const override {
        if (!flipHor && !flipVer) return false;
        OnPopulateMesh(mesh);
        return true;
    }

  private:
    bool flipHor = false;
    bool flipVer = false;
};

}  // namespace dh
