#pragma once
// A rich-text label: a text with rich text on that draws its glyphs with a font material (the
// material shared by every label of that font unless one is given its own).
#include <memory>

#include "engine/ui/Text.h"

namespace dh::engine {

class RichTextLabel : public Text {
  public:
    RichTextLabel() { SetSupportRichText(true); }

    const std::shared_ptr<Material>& FontSharedMaterial() const { return fontMaterial_; }
    void SetFontSharedMaterial(std::shared_ptr<Material> material) {
        fontMaterial_ = std::move(material);
    }

  private:
    std::shared_ptr<Material> fontMaterial_;
};

}  // namespace dh::engine
