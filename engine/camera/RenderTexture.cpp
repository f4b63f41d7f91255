#include "engine/camera/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Services.h"

namespace dh::engine {
namespace {

// The current engine's lent-out temporaries and active target.
struct RenderTargets {
    std::vector<std::shared_ptr<RenderTexture>> lent;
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
    Targets().lent.push_back(target);
    return target;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    auto& targets = Targets();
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
    const int x0 = static_cast<int>(std::floor(source.x));
    const int y0 = static_cast<int>(std::floor(source.y));
    const int w = static_cast<int>(std::lround(source.width));
    const int h = static_cast<int>(std::lround(source.height));
    for (int y = 0; y < h; ++y) {
        const int sy = y0 + y, dy = destY + y;
        if (sy < 0 || sy >= from.Height() || dy < 0 || dy >= into.Height()) continue;
        for (int x = 0; x < w; ++x) {
            const int sx = x0 + x, dx = destX + x;
            if (sx < 0 || sx >= from.Width() || dx < 0 || dx >= into.Width()) continue;
            into.SetPixel(dx, dy, from.GetPixel(sx, sy));
        }
    }
    return true;
}

}  // namespace dh::engine
