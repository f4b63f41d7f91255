#pragma once
// Captures part of the UI into a texture through a dedicated capture camera, and scales
// textures down with a chosen filter.
//
// The capture rectangle is the "page rectangle" of a UI rectangle: its corners (half its size
// times its local scale either side of its origin) turned into world points and then into
// screen points through the camera. Shots render the camera into a temporary target the size
// of the screen rectangle (the parent canvas's pixel rectangle) and copy the region out.
// Failures (no camera, an empty rectangle, a bad scale) are logged and give a null texture.
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/Canvas.h"

namespace dh {

class CapturePng : public engine::Component {
  public:
    enum class ImageFilterMode { Nearest = 0, Biliner = 1, Average = 2 };

    engine::Ref<engine::Camera> captureCamera;
    // The object whose rectangle is captured.
    engine::Ref<engine::GameObject> captureRectTrans;
    engine::TextureFormat textureFormat = engine::TextureFormat::RGBA32;
    engine::Ref<engine::Canvas> parentCanvas;
    bool _isReverseY = false;

    void SetisReverseY(bool value) { _isReverseY = value; }
    void SetParentCanvas(engine::Canvas* canvas) { parentCanvas = canvas; }

    // The capture rectangle as a texture of `format`.
    std::shared_ptr<engine::Texture2D> GetScreenshot(engine::TextureFormat format);
    // The whole canvas area, 24-bit RGB.
    std::shared_ptr<engine::Texture2D> GetScreenShot();
    // The capture rectangle rendered at UI scale (one UI unit a pixel), 32-bit RGBA.
    std::shared_ptr<engine::Texture2D> CombineTexture();
    // A screenshot without `add`, with a separate shot of `add` pasted in.
    std::shared_ptr<engine::Texture2D> GetScreenshotWithAdd(engine::GameObject* add);

    // A new 32-bit RGBA texture scaled by `pScale` (sizes rounded half to even).
    static std::shared_ptr<engine::Texture2D> ResizeTexture(const engine::Texture2D& pSource,
                                                            ImageFilterMode pFilterMode,
                                                            float pScale);
    // A new texture of the source's format scaled by `pScale` (sizes rounded down), bilinear.
    static std::shared_ptr<engine::Texture2D> ResizeTexture(const engine::Texture2D& pSource,
                                                            float pScale);

    // The pixel rectangle the captures are bounded by (see the class comment).
    engine::Rect ScreenRect();
    // The page rectangle of `trans` (captureRectTrans when null).
    engine::Rect PageRect(engine::GameObject* trans = nullptr);

  protected:
    void Awake() override;

  private:
    std::shared_ptr<engine::Texture2D> Shot(engine::Rect target, int depth);
};

}  // namespace dh
