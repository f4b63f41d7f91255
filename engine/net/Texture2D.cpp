#include "engine/net/Texture2D.h"

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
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
uint32_t BigEndian32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

// The decoder trusts a PNG: it reserves what a pixel-data chunk claims before reading it (a
// 74-byte file asked for 2 GiB) and grows its buffer for whatever the data inflates to. So the
// chunks are walked here first: a pixel-data chunk that claims more than the file holds is
// refused, and the stream is inflated, counting and discarding the output, and refused when it
// runs past what the header's width, height, depth and colour type (plus interlacing) can use.
// True when the bytes are no PNG or when they fit.
bool PngDataFitsItsSize(const std::string& bytes, std::string& error) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 33 || bytes.compare(0, 8, kSignature, 8) != 0) return true;
    const uint64_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
    const unsigned depth = uint8_t(bytes[24]), colour = uint8_t(bytes[25]);
    const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const uint64_t rowBytes = (width * channels * std::max(depth, 1u) + 7) / 8 + 1;
    // Interlaced images store seven passes, each row with its own filter byte.
    const uint64_t limit = 2 * rowBytes * height + 8 * height + 1024;
    z_stream z{};
    bool raw = false;  // Apple's CgBI files hold raw deflate data
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = BigEndian32(bytes, at);
        if (bytes.compare(at + 4, 4, "CgBI") == 0) raw = true;
        if (bytes.compare(at + 4, 4, "IDAT") == 0) break;
        at += 12 + uint64_t(length);
    }
    if (inflateInit2(&z, raw ? -15 : 15) != Z_OK) return true;
    uint64_t produced = 0;
    unsigned char sink[16384];
    int status = Z_OK;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint64_t length = BigEndian32(bytes, at);
        if (bytes.compare(at + 4, 4, "IEND") == 0) break;  // the decoder reads no further
        if (bytes.compare(at + 4, 4, "IDAT") == 0) {
            // The decoder reserves a chunk's claimed length before reading it.
            if (length > bytes.size() - (at + 8)) {
                inflateEnd(&z);
                error = "image data cut short";
                return false;
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at + 8));
            z.avail_in = static_cast<uInt>(length);
            while (z.avail_in > 0 && status == Z_OK && produced <= limit) {
                z.next_out = sink;
                z.avail_out = sizeof sink;
                status = inflate(&z, Z_NO_FLUSH);
                produced += sizeof sink - z.avail_out;
                if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_OK;
            }
            if (produced > limit) break;
        }
        at += 12 + length;
    }
    inflateEnd(&z);
    if (produced <= limit) return true;
    error = "image data inflates past its size (" + std::to_string(width) + " x " +
            std::to_string(height) + ")";
    return false;
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {
    if (format_ == TextureFormat::RGB24)
        for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
}

glm::vec4 Texture2D::GetPixelColor(int32_t x, int32_t y) const {
    if (width_ <= 0 || height_ <= 0) return glm::vec4(0);
    const uint32_t p = GetPixel(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
    return glm::vec4((p >> 24) & 0xFF, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) / 255.0f;
}

void Texture2D::SetPixel(int32_t x, int32_t y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x)) *
                          4];
    p[0] = static_cast<uint8_t>(rgba >> 24);
    p[1] = static_cast<uint8_t>(rgba >> 16);
    p[2] = static_cast<uint8_t>(rgba >> 8);
    p[3] = format_ == TextureFormat::RGB24 ? 255 : static_cast<uint8_t>(rgba);
}

void Texture2D::SetPixelColor(int32_t x, int32_t y, glm::vec4 c) {
    SetPixel(x, y,
             (uint32_t{ToByte(c.r)} << 24) | (uint32_t{ToByte(c.g)} << 16) |
                 (uint32_t{ToByte(c.b)} << 8) | uint32_t{ToByte(c.a)});
}

glm::vec4 Texture2D::GetPixelBilinear(float u, float v) const {
    const float fx = u * static_cast<float>(width_) - 0.5f;
    const float fy = v * static_cast<float>(height_) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const glm::vec4 bottom = GetPixelColor(x0, y0) * (1 - tx) + GetPixelColor(x0 + 1, y0) * tx;
    const glm::vec4 top = GetPixelColor(x0, y0 + 1) * (1 - tx) + GetPixelColor(x0 + 1, y0 + 1) * tx;
    return bottom * (1 - ty) + top * ty;
}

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
    if (!PngDataFitsItsSize(bytes, error)) return nullptr;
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
