#pragma once
// A texture with a real pixel buffer: RGBA32, rows bottom-up as the engine stores them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dh::engine {

class Texture2D {
  public:
    Texture2D() = default;
    Texture2D(int32_t width, int32_t height)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // width * height * 4 bytes, R G B A per pixel, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    // Pixel at (x, y), y from the bottom, as 0xRRGGBBAA; 0 outside the texture.
    uint32_t GetPixel(int32_t x, int32_t y) const;

    // Decodes an image file's bytes (PNG, JPEG, BMP, TGA, GIF's first frame, ...) with stb_image;
    // null and `error` set when they are not a decodable image.
    static std::shared_ptr<Texture2D> Decode(const std::string& bytes, std::string& error);

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace dh::engine
