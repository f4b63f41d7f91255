#pragma once
// A render target: a colour buffer (RGBA) that cameras draw into, plus the depth the caller
// asked for. Temporary targets are lent out by the current engine and given back with
// ReleaseTemporary; one target at a time is the active one, the source of ReadPixels.
#include <cstdint>
#include <memory>

#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"

namespace dh::engine {

class RenderTexture {
  public:
    RenderTexture(int32_t width, int32_t height, int32_t depth);

    int32_t Width() const { return color_.Width(); }
    int32_t Height() const { return color_.Height(); }
    int32_t Depth() const { return depth_; }
    Texture2D& ColorBuffer() { return color_; }
    const Texture2D& ColorBuffer() const { return color_; }

    static std::shared_ptr<RenderTexture> GetTemporary(int32_t width, int32_t height,
                                                       int32_t depth = 0);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);
    // Temporary targets lent out and not yet given back.
    static int TemporaryCount();

    // Null when the screen is the target.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* target);

    // Copies `source` (pixels of the active target, origin bottom-left) into `into` at
    // (destX, destY); parts outside either texture are left out. False, and nothing copied,
    // without an active target.
    static bool ReadPixels(Texture2D& into, Rect source, int32_t destX, int32_t destY);

  private:
    Texture2D color_;
    int32_t depth_ = 0;
};

}  // namespace dh::engine
