#pragma once
// Base of everything a canvas draws: a colour, whether pointer raycasts may hit it, and the
// rectangle of its object. A graphic draws as part of the nearest canvas above it. A graphic
// that shapes itself builds a mesh (PopulateMesh), and mesh modifiers on its object reshape
// it; the others are drawn by the renderer from their settings.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace dh::engine {

class Canvas;
class Material;
class Texture2D;

// A screen-space rectangle with min/max corners (pixels, origin bottom-left).
struct ScreenBox {
    glm::vec2 min{0}, max{0};
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    ScreenBox Intersect(const ScreenBox& o) const;
};

class Graphic : public Component {
  public:
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 color) { color_ = color; }
    // A second colour the graphic is multiplied by when drawn (selectables' state tints).
    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 tint) { tint_ = tint; }
    // The graphic's own material; null means the UI's default material.
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    RectTransform& GetRectTransform() const { return EnsureRectTransform(GetGameObject()); }
    // The canvas this graphic draws with (the nearest one above it), or null.
    Canvas* GetCanvas() const;
    // The screen box of the rectangle (axis-aligned bounds of its world corners).
    ScreenBox ScreenRect() const;
    // The intersection of every rect mask above this graphic; nothing when none clips it.
    std::optional<ScreenBox> ClipBox() const;
    // Whether a pointer at `screen` hits this graphic: inside its rectangle and its clip, and
    // accepted by every enabled raycast filter on its object (the graphic itself included).
    bool Raycast(glm::vec2 screen) const { return RaycastWithin(screen, ScreenRect(), ClipBox()); }
    // The same with the screen box and the clip already known (the event system finds them for
    // a whole canvas in one walk down it).
    virtual bool RaycastWithin(glm::vec2 screen, const ScreenBox& box,
                               const std::optional<ScreenBox>& clip) const;

    // The geometry to draw: false when the graphic has none of its own and no mesh modifier
    // reshapes it (the renderer then draws it from its settings); with modifiers, a graphic
    // without geometry of its own starts from its rectangle's quad.
    bool BuildMesh(UiMesh& mesh) const;
    // The texture the mesh's texture coordinates refer to (none: plain colour).
    virtual const Texture2D* MainTexture() const { return nullptr; }

  protected:
    void Awake() override { EnsureRectTransform(GetGameObject()); }
    // Geometry of its own: fills `mesh` and returns true, or returns false.
    virtual bool PopulateMesh(UiMesh& /*mesh*/) const { return false; }
    // The rectangle as two triangles in the graphic's colour, texture coordinates 0..1.
    void PopulateQuad(UiMesh& mesh) const;

  private:
    glm::vec4 color_{1.0f};
    glm::vec4 tint_{1.0f};
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
};

}  // namespace dh::engine
