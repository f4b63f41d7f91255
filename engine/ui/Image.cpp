/*
 * Limits the fill amount to 0..1 and takes the texture from the sprite, if any.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace dh::engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

const Texture2D* Image::MainTexture() const {
    return sprite_ ? sprite_->texture.get() : nullptr;
}

}  // namespace dh::engine
