#pragma once
// Geometry a UI graphic builds: vertices (positions relative to the pivot, texture
// coordinates, 8-bit colours) and triangles as index triples.
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <vector>

namespace dh {

struct UIVertex {
    glm::vec2 position{0};
    glm::vec2 uv{0};
    glm::u8vec4 color{255};
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;  // three per triangle
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    size_t TriangleCount() const { return indices.size() / 3; }
};

}  // namespace dh
