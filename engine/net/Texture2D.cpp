#include "engine/net/Texture2D.h"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace dh::engine {
namespace {
// Larger images are refused before decoding: a few bytes of header can claim gigabytes.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 25;

// Some headers give a negative side (a top-down BMP, say); the decoder then uses its size.
bool TooLarge(int width, int height) {
    const int64_t w = std::abs(int64_t{width}), h = std::abs(int64_t{height});
    return w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
}
}  // namespace

uint32_t Texture2D::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)) *
                           4;
    return (uint32_t{pixels_[at]} << 24) | (uint32_t{pixels_[at + 1]} << 16) |
           (uint32_t{pixels_[at + 2]} << 8) | uint32_t{pixels_[at + 3]};
}

std::shared_ptr<Texture2D> Texture2D::Decode(const std::string& bytes, std::string& error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = bytes.empty() ? "empty image" : "image too large";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        error = reason && *reason ? reason : "not a decodable image";
        return nullptr;
    }
    if (TooLarge(width, height)) {
        error = "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = reason && *reason ? reason : "not a decodable image";
        return nullptr;
    }
    if (width <= 0 || height <= 0) {  // stb accepts some headers that claim no rows
        stbi_image_free(pixels);
        error = "image has no pixels";
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(width, height);
    // Image files store the top row first; textures keep the bottom row first.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(texture->Pixels().data() + static_cast<size_t>(height - 1 - y) * row,
                    pixels + static_cast<size_t>(y) * row, row);
    stbi_image_free(pixels);
    return texture;
}

}  // namespace dh::engine
