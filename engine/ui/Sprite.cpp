/*
 * Builds a sprite covering its whole texture; the texture must not be null, since its size is read
 * before the pointer is moved.
 */
#include "engine/ui/Sprite.h"

namespace dh::engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, glm::vec4 border) {
    auto sprite = std::make_shared<Sprite>();
    const Rect full{0, 0, static_cast<float>(texture->Width()),
                    static_cast<float>(texture->Height())};
    sprite->texture = std::move(texture);
    sprite->rect = full;
    sprite->border = border;
    return sprite;
}

}  // namespace dh::engine
