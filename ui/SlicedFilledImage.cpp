/*
 * Builds the mesh of a nine-sliced image that is filled only up to an amount, and tests pointer
 * hits against the same geometry. Slices splits each axis into three, FilledBox gives the
 * rectangle that is filled, and Cut trims each slice to it. IsRaycastLocationValid rebuilds the
 * mesh to find the texel under the pointer, so it depends on the order in which OnPopulateMesh
 * adds the corners of a quad.
 */
#include "ui/SlicedFilledImage.h"

#include <algorithm>
#include <array>
#include <glm/common.hpp>

#include "engine/core/Transform.h"

namespace dh {
namespace {

struct Axis {
    std::array<float, 4> pos;  // the slice edges along one axis
    std::array<float, 4> uv;
};

// The three slices of one axis: border, centre, border (borders shrink when they do not fit).
Axis Slices(float min, float max, float borderLow, float borderHigh, float uvMin, float uvMax,
            float uvLow, float uvHigh) {
    const float length = max - min;
    const float total = borderLow + borderHigh;
    // Borders of 30 and 30 on a length of 40 get the factor 2/3 and become 20 each, with an empty
    // centre. The texture edges are not scaled, so the border art is squeezed, not cropped.
    const float fit = total > length && total > 0 ? length / total : 1;
    return {{min, min + borderLow * fit, max - borderHigh * fit, max},
            {uvMin, uvLow, uvHigh, uvMax}};
}

// Cuts [a, b] (with texture coordinates [ua, ub]) to [lo, hi]; false when nothing is left.
bool Cut(float& a, float& b, float& ua, float& ub, float lo, float hi) {
    const float ca = std::max(a, lo), cb = std::min(b, hi);
    // Also rejects slices of zero width, such as those of a border of 0, which then add no quad.
    if (cb <= ca) return false;
    const auto at = [&](float p) { return b == a ? ua : ua + (ub - ua) * (p - a) / (b - a); };
    // Both are computed before a and b change, since the lambda reads them. Cutting [0, 100] with
    // coordinates 0 to 1 at hi 25 leaves coordinates 0 to 0.25.
    const float nua = at(ca), nub = at(cb);
    a = ca, b = cb, ua = nua, ub = nub;
    return true;
}

}  // namespace

std::pair<glm::vec2, glm::vec2> SlicedFilledImage::FilledBox() const {
    const engine::Rect r = GetRectTransform().GetRect();
    glm::vec2 lo = r.Min(), hi = r.Max();
    const float amount = std::clamp(m_FillAmount, 0.0f, 1.0f);
    // The edge the fill starts from stays put: with width 200 and amount 0.25, Right keeps the 50
    // at the low x end and Left the 50 at the high x end.
    switch (m_FillDirection) {
        case FillDirection::Right:
            hi.x = lo.x + r.width * amount;
            break;
        case FillDirection::Left:
            lo.x = hi.x - r.width * amount;
            break;
        case FillDirection::Up:
            hi.y = lo.y + r.height * amount;
            break;
        case FillDirection::Down:
            lo.y = hi.y - r.height * amount;
            break;
    }
    return {lo, hi};
}

void SlicedFilledImage::OnPopulateMesh(UIMesh& mesh) const {
    mesh.Clear();
    const engine::Rect r = GetRectTransform().GetRect();
    const auto& sprite = ActiveSprite();
    // These values stand when there is no textured sprite: borders of 0 leave the centre as the
    // one slice with a size, so nothing is drawn if m_FillCenter is false.
    glm::vec4 border(0), uvOuter(0, 0, 1, 1), uvInner(0, 0, 1, 1);
    if (sprite && sprite->texture) {
        const glm::vec2 size(sprite->texture->Width(), sprite->texture->Height());
        const engine::Rect s = sprite->rect;
        // Only the drawn border is divided; uvInner uses the undivided one, as it measures texture
        // pixels. The lower bound keeps a multiplier of 0 from dividing by zero.
        border = sprite->border / std::max(m_PixelsPerUnitMultiplier, 1e-4f);
        uvOuter = {s.x / size.x, s.y / size.y, (s.x + s.width) / size.x, (s.y + s.height) / size.y};
        uvInner = {(s.x + sprite->border.x) / size.x, (s.y + sprite->border.y) / size.y,
                   (s.x + s.width - sprite->border.z) / size.x,
                   (s.y + s.height - sprite->border.w) / size.y};
    }
    const Axis xs =
        Slices(r.x, r.x + r.width, border.x, border.z, uvOuter.x, uvOuter.z, uvInner.x, uvInner.z);
    const Axis ys =
        Slices(r.y, r.y + r.height, border.y, border.w, uvOuter.y, uvOuter.w, uvInner.y, uvInner.w);
    const auto [lo, hi] = FilledBox();
    const glm::u8vec4 color(glm::round(glm::clamp(Color(), 0.0f, 1.0f) * 255.0f));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !m_FillCenter) continue;
            float x0 = xs.pos[i], x1 = xs.pos[i + 1], u0 = xs.uv[i], u1 = xs.uv[i + 1];
            float y0 = ys.pos[j], y1 = ys.pos[j + 1], v0 = ys.uv[j], v1 = ys.uv[j + 1];
            if (!Cut(x0, x1, u0, u1, lo.x, hi.x) || !Cut(y0, y1, v0, v1, lo.y, hi.y)) continue;
            const int base = static_cast<int>(mesh.vertices.size());
            // Vertices 0 and 2 of each quad are its min and max corners, which
            // IsRaycastLocationValid relies on.
            mesh.vertices.push_back({{x0, y0}, {u0, v0}, color});
            mesh.vertices.push_back({{x0, y1}, {u0, v1}, color});
            mesh.vertices.push_back({{x1, y1}, {u1, v1}, color});
            mesh.vertices.push_back({{x1, y0}, {u1, v0}, color});
            mesh.indices.insert(mesh.indices.end(),
                                {base, base + 1, base + 2, base + 2, base + 3, base});
        }
}

const engine::Texture2D* SlicedFilledImage::MainTexture() const {
    const auto& sprite = ActiveSprite();
    return sprite ? sprite->texture.get() : nullptr;
}

bool SlicedFilledImage::IsRaycastLocationValid(glm::vec2 screen) const {
    const glm::vec2 p(GetTransform().InverseTransformPoint({screen, 0}));
    const auto [lo, hi] = FilledBox();
    if (p.x < lo.x || p.y < lo.y || p.x >= hi.x || p.y >= hi.y) return false;
    const auto& sprite = ActiveSprite();
    if (alphaHitTestMinimumThreshold <= 0 || !sprite || !sprite->texture) return true;
    UIMesh mesh;
    OnPopulateMesh(mesh);
    for (size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
        const UIVertex& a = mesh.vertices[q];
        const UIVertex& c = mesh.vertices[q + 2];
        // The high edges are excluded, so a point on the seam between two slices belongs to one
        // quad only.
        if (p.x < a.position.x || p.x >= c.position.x || p.y < a.position.y || p.y >= c.position.y)
            continue;
        // The divisor is above 0 on both axes, because Cut keeps only slices with a positive size.
        const glm::vec2 t = (p - a.position) / (c.position - a.position);
        const glm::vec2 uv = glm::mix(a.uv, c.uv, t);
        const auto& tex = *sprite->texture;
        // A coordinate of 1 would give the index Width, one past the end; the clamp brings it
        // back.
        const int x = std::clamp(static_cast<int>(uv.x * tex.Width()), 0, tex.Width() - 1);
        const int y = std::clamp(static_cast<int>(uv.y * tex.Height()), 0, tex.Height() - 1);
        // With a threshold of 0.5 a low byte of 128 passes (0.502) and 127 does not (0.498).
        return (tex.GetPixel(x, y) & 0xFFu) / 255.0f >= alphaHitTestMinimumThreshold;
    }
    // Reached where no quad was drawn, such as the centre when m_FillCenter is false.
    return false;
}

}  // namespace dh
