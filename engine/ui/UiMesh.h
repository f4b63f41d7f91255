#pragma once
// Geometry a UI graphic draws with when it shapes itself: vertices (positions relative to the
// pivot in the rectangle's local space, texture coordinates 0..1 of the graphic's texture,
// 8-bit colours) and triangles as index triples. Components on a graphic's object may reshape
// it (IMeshModifier) and narrow where pointer rays hit it (IRaycastFilter).
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <vector>

namespace dh::engine {

struct UiVertex {
    glm::vec2 position{0};
    glm::vec2 uv{0};
    glm::u8vec4 color{255};
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<int> indices;  // three per triangle
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    size_t TriangleCount() const { return indices.size() / 3; }
};

class IMeshModifier {
  public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(UiMesh& mesh) = 0;
};

class IRaycastFilter {
  public:
    virtual ~IRaycastFilter() = default;
    // Whether a pointer at the screen point may hit the graphic.
    virtual bool IsRaycastLocationValid(glm::vec2 screen) const = 0;
};

}  // namespace dh::engine
