#pragma once
// Reshapes an image's geometry into a disc, a pie (a share of the disc) or a ring, and limits
// its pointer hits to that shape. The mesh is the image's vertices (positions relative to the
// pivot, sprite UVs, 8-bit colours) and triangles; the inner and outer outlines are kept for
// the hit test.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "ui/UIMesh.h"

namespace dh {

enum class UVType : int32_t { Outer = 0, Inner = 1 };

class CircleImage : public engine::Component,
                    public engine::IMeshModifier,
                    public engine::IRaycastFilter {
  public:
    float fillPercent = 1;
    bool fill = true;  // a disc or pie; false: a ring
    float thickness = 5;
    int segements = 30;
    UVType uvType = UVType::Outer;

    // Builds the shape for the image's current rectangle, sprite and colour.
    void OnPopulateMesh(UIMesh& mesh) const;
    // The image's geometry becomes the shape.
    void ModifyMesh(UIMesh& mesh) override { OnPopulateMesh(mesh); }
    // Whether a screen point lies inside the shape as the image is now (everywhere without a
    // sprite).
    bool IsRaycastLocationValid(glm::vec2 screen) const override;

    const std::vector<glm::vec2>& InnerVertices() const { return innerVertices; }
    const std::vector<glm::vec2>& OutterVertices() const { return outterVertices; }

  protected:
    void Awake() override;

  private:
    glm::vec4 UvFrame() const;  // x, y, width, height

    engine::Ref<engine::Image> image;
    // The outlines of the last shape built, kept for the hit test.
    mutable std::vector<glm::vec2> innerVertices;
    mutable std::vector<glm::vec2> outterVertices;
};

}  // namespace dh
