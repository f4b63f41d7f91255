/*
 * Builds disc, pie and ring geometry around the image's pivot and tests pointer hits against its
 * outlines. OnPopulateMesh replaces the mesh and, as a side effect, the stored outlines.
 * IsRaycastLocationValid calls it with a throwaway mesh to refresh those outlines, then counts how
 * many edges lie to the right of the point.
 */
#include "ui/CircleImage.h"

#include <cmath>
#include <glm/common.hpp>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace dh {
namespace {

// Edges of the closed polygon crossing the horizontal through `p` to the right of it.
int CrossingsRightOf(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
    int crossings = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % polygon.size()];
        // Counting a vertex on the line as below it gives a corner shared by two edges a
        // consistent count. It also skips horizontal edges, which would divide by zero in the next
        // step.
        if ((a.y <= p.y) == (b.y <= p.y)) continue;
        const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) ++crossings;
    }
    return crossings;
}

}  // namespace

void CircleImage::Awake() {
    image = GetGameObject().GetComponent<engine::Image>();
}

glm::vec4 CircleImage::UvFrame() const {
    const engine::Image* img = image.Get();
    const auto& sprite = img ? img->GetSprite() : nullptr;
    if (!sprite || !sprite->texture) return glm::vec4(0);
    // Divides by the whole texture's size, since the sprite may cover only part of it. With Inner,
    // a 100 wide sprite with side borders of 10 is sampled over its middle 80.
    const glm::vec2 size(sprite->texture->Width(), sprite->texture->Height());
    engine::Rect r = sprite->rect;
    if (uvType == UVType::Inner) {
        r.x += sprite->border.x;
        r.y += sprite->border.y;
        r.width -= sprite->border.x + sprite->border.z;
        r.height -= sprite->border.y + sprite->border.w;
    }
    return {r.x / size.x, r.y / size.y, r.width / size.x, r.height / size.y};
}

void CircleImage::OnPopulateMesh(UIMesh& mesh) const {
    mesh.Clear();
    innerVertices.clear();
    outterVertices.clear();
    const engine::Image* img = image.Get();
    // The mesh is already cleared here, so without an image or segments nothing is drawn.
    if (!img || segements <= 0) return;
    // The fraction is cut off: a fillPercent of 0.5 with 30 segments gives 15 outline points, 12
    // degrees apart.
    const int n = static_cast<int>(fillPercent * static_cast<float>(segements));
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segements);
    const engine::Rect rect = img->GetRectTransform().GetRect();
    const float w = rect.width, h = rect.height;
    // The radius is the distance from the pivot to the left edge: 50 for a width of 100 and a
    // centred pivot.
    const float outer = img->GetRectTransform().Pivot().x * w;
    const float inner = outer - thickness;
    const glm::vec4 uv = UvFrame();
    const glm::vec2 uvCentre(uv.x + uv.z / 2, uv.y + uv.w / 2);
    const glm::u8vec4 color(glm::round(glm::clamp(img->Color(), 0.0f, 1.0f) * 255.0f));
    auto add = [&](glm::vec2 p) {
        // Maps the rectangle's width and height onto the UV frame, with the pivot at the frame's
        // centre.
        mesh.vertices.push_back({p, uvCentre + glm::vec2(uv.z / w * p.x, uv.w / h * p.y), color});
    };
    auto triangle = [&](int a, int b, int c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    };
    const bool closed = fillPercent == 1;
    if (fill) {
        // Vertex 0 is the centre and 1 to n are the rim, which the fan's indices below rely on.
        add({0, 0});
        for (int i = 0; i < n; ++i) {
            const float a = step * static_cast<float>(i);
            const glm::vec2 p = outer * glm::vec2(std::cos(a), std::sin(a));
            add(p);
            outterVertices.push_back(p);
        }
        for (int i = 1; i < n; ++i) triangle(i, 0, i + 1);
        if (closed) triangle(n, 0, 1);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const float a = step * static_cast<float>(i);
        const glm::vec2 dir(std::cos(a), std::sin(a));
        add(inner * dir);
        add(outer * dir);
        innerVertices.push_back(inner * dir);
        outterVertices.push_back(outer * dir);
    }
    // Even indices are inner points and odd ones outer, so each step joins two neighbouring pairs
    // with two triangles.
    for (int j = 0; j + 2 < 2 * n; j += 2) {
        triangle(j + 1, j, j + 3);
        triangle(j, j + 2, j + 3);
    }
    // Joins the last pair back to vertices 0 and 1.
    if (closed) {
        triangle(2 * n - 1, 2 * n - 2, 1);
        triangle(2 * n - 2, 0, 1);
    }
}

bool CircleImage::IsRaycastLocationValid(glm::vec2 screen) const {
    const engine::Image* img = image.Get();
    if (!img || !img->GetSprite()) return true;
    UIMesh shape;  // the outlines follow the image's current rectangle
    OnPopulateMesh(shape);
    const glm::vec3 local = img->GetTransform().InverseTransformPoint({screen, 0});
    const glm::vec2 p(local);
    const int crossings = CrossingsRightOf(innerVertices, p) + CrossingsRightOf(outterVertices, p);
    // An odd count means inside. In a closed ring's hole a point has one crossing on each outline,
    // two in all, and misses; a disc has no inner outline, so only its rim counts.
    return crossings % 2 == 1;
}

}  // namespace dh
