/*
 * Builds a four-corner quad over the rectangle and mirrors it by moving positions while texture
 * coordinates stay with their vertices, which is what turns the picture round.
 */
#include "ui/Image2.h"

#include <glm/common.hpp>

namespace dh {

void Image2::OnPopulateMesh(UIMesh& mesh) const {
    mesh.Clear();
    const engine::Rect r = GetRectTransform().GetRect();
    glm::vec4 uv(0, 0, 1, 1);
    if (const auto& sprite = GetSprite(); sprite && sprite->texture) {
        const glm::vec2 size(sprite->texture->Width(), sprite->texture->Height());
        const engine::Rect s = sprite->rect;
        // Pixels become fractions of the texture: a sprite at x 64, 32 wide, in a 256 wide texture
        // spans 0.25 to 0.375.
        uv = {s.x / size.x, s.y / size.y, (s.x + s.width) / size.x, (s.y + s.height) / size.y};
    }
    // Clamping first keeps a component above 1 within the 8-bit range.
    const glm::u8vec4 color(glm::round(glm::clamp(Color(), 0.0f, 1.0f) * 255.0f));
    mesh.vertices = {{{r.x, r.y}, {uv.x, uv.y}, color},
                     {{r.x, r.y + r.height}, {uv.x, uv.w}, color},
                     {{r.x + r.width, r.y + r.height}, {uv.z, uv.w}, color},
                     {{r.x + r.width, r.y}, {uv.z, uv.y}, color}};
    mesh.indices = {0, 1, 2, 2, 3, 0};
    ModifyMesh(mesh);
}

void Image2::ModifyMesh(UIMesh& mesh) const {
    if (!flipHor && !flipVer) return;
    const engine::Rect r = GetRectTransform().GetRect();
    const glm::vec2 centre(r.x + r.width / 2, r.y + r.height / 2);
    for (UIVertex& v : mesh.vertices) {
        // With r.x = -20 and width 100 the centre is 30, so the edge at -20 moves to 80 and the
        // one at 80 to -20.
        if (flipHor) v.position.x = 2 * centre.x - v.position.x;
        if (flipVer) v.position.y = 2 * centre.y - v.position.y;
    }
}

}  // namespace dh
