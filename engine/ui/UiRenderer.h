#pragma once
// The software renderer of the UI: draws every canvas of the current engine, batch by batch
// in draw order, into an RGBA texture (rows bottom-up, screen pixels with the origin at the
// lower left). Images (sprites simple, nine-sliced or filled; plain colours), raw images and
// text glyphs are tinted by their colours, clipped by rect masks and alpha-blended over what
// is already there. Graphics that build a mesh (shaped images, mesh modifiers) are drawn as
// their triangles.
#include <cstdint>
#include <glm/vec4.hpp>
#include <string>

#include "engine/net/Texture2D.h"

namespace dh::engine {

class UiRenderer {
  public:
    // Clears `target` to `clear`, lays the root canvases out for the device screen and draws them:
    // the graphics whose object's layer has its bit set in `cullingMask`.
    static void Render(Texture2D& target, glm::vec4 clear = {0, 0, 0, 1},
                       uint32_t cullingMask = ~0u);
    // A frame at the device's screen size.
    static Texture2D RenderScreen();
    // Writes a PNG (top row first, as image files are); false with `error` set on failure.
    static bool WritePng(const Texture2D& image, const std::string& path, std::string& error);
    // RenderScreen and WritePng.
    static bool CaptureScreenshot(const std::string& path, std::string& error);
};

}  // namespace dh::engine
