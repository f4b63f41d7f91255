#pragma once
// A texture drawn over the rectangle, through a UV rectangle (0..1; the whole texture by default).
#include <memory>

#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace dh::engine {

class RawImage : public Graphic {
  public:
    const std::shared_ptr<Texture2D>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(Rect uv) { uvRect_ = uv; }
    const Texture2D* MainTexture() const override { return texture_.get(); }

  private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace dh::engine
