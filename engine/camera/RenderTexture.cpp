/*
 * Keeps the render targets lent out by the current engine and copies pixels out of the active one.
 * The lent list and the active pointer live in one per-engine record that the static methods
 * share. A caller borrows a target, makes it active, reads from it and then releases it.
 */
#include "engine/camera/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Services.h"

namespace dh::engine {
namespace {

// The current engine's lent-out temporaries and active target.
struct RenderTargets {
    std::vector<std::shared_ptr<RenderTexture>> lent;
    // Not an owner: whoever sets the active target must keep it alive while it is active.
    RenderTexture* active = nullptr;
};

RenderTargets& Targets() {
    return Services::Current().Get<RenderTargets>();
}

}  // namespace

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth)
    : color_(width, height), depth_(depth) {}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height,
                                                           int32_t depth) {
    auto target = std::make_shared<RenderTexture>(width, height, depth);
    // The list shares ownership, so a target stays alive until it is released even if the borrower
    // drops its pointer.
    Targets().lent.push_back(target);
    return target;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    auto& targets = Targets();
    // Cleared before the list gives up its share, which may be the last one, so that no dangling
    // pointer stays active.
    if (targets.active == target.get()) targets.active = nullptr;
    std::erase(targets.lent, target);
}

int RenderTexture::TemporaryCount() {
    return static_cast<int>(Targets().lent.size());
}

RenderTexture* RenderTexture::Active() {
    return Targets().active;
}

void RenderTexture::SetActive(RenderTexture* target) {
    Targets().active = target;
}

bool RenderTexture::ReadPixels(Texture2D& into, Rect source, int32_t destX, int32_t destY) {
    RenderTexture* active = Active();
    if (!active) return false;
    const Texture2D& from = active->ColorBuffer();
    // Floor, unlike a cast, also moves negative positions down: -0.5 becomes -1.
    const int x0 = static_cast<int>(std::floor(source.x));
    const int y0 = static_cast<int>(std::floor(source.y));
    const int w = static_cast<int>(std::lround(source.width));
    const int h = static_cast<int>(std::lround(source.height));
    // The columns that lie inside both textures, copied a row at a time.
    const int first = std::max({0, -x0, -destX});
    // Offsets from first up to, but not including, last are copied. A 20 wide region at x 0 of a
    // 200 wide target, pasted at 5 into a 20 wide texture, gives min(20, 200, 15) = 15 columns.
    const int last = std::min({w, from.Width() - x0, into.Width() - destX});
    if (last <= first) return true;
    const size_t bytes = static_cast<size_t>(last - first) * 4;
    const bool opaque = into.Format() == TextureFormat::RGB24;
    for (int y = 0; y < h; ++y) {
        const int sy = y0 + y, dy = destY + y;
        if (sy < 0 || sy >= from.Height() || dy < 0 || dy >= into.Height()) continue;
        const uint8_t* src =
            &from.Pixels()[(static_cast<size_t>(sy) * from.Width() + x0 + first) * 4];
        uint8_t* dst = &into.Pixels()[(static_cast<size_t>(dy) * into.Width() + destX + first) * 4];
        std::memcpy(dst, src, bytes);
        // RGB24 textures also hold four bytes per pixel here, so their alpha is forced to 255
        // whatever the target held.
        if (opaque)
            for (size_t a = 3; a < bytes; a += 4) dst[a] = 255;
    }
    return true;
}

}  // namespace dh::engine
