#pragma once
// A texture with a real pixel buffer, rows bottom-up as the engine stores them. Every format
// keeps four bytes per pixel (R G B A); an RGB24 texture has no alpha channel, so its pixels
// always read as opaque.
#include <cstddef>
#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace dh::engine {

enum class TextureFormat { RGBA32, RGB24 };

class Texture2D {
  public:
    Texture2D() = default;
    // Sides below 0 count as 0.
    Texture2D(int32_t width, int32_t height, TextureFormat format = TextureFormat::RGBA32);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    // width * height * 4 bytes, R G B A per pixel, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    // Pixel at (x, y), y from the bottom, as 0xRRGGBBAA; 0 outside the texture.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Colour (0..1 per channel) at (x, y), clamped to the edges; transparent black when empty.
    glm::vec4 GetPixelColor(int32_t x, int32_t y) const;
    // Writes (x, y) (ignored outside); an RGB24 texture stores the colour opaque.
    void SetPixel(int32_t x, int32_t y, uint32_t rgba);
    void SetPixelColor(int32_t x, int32_t y, glm::vec4 color);
    // Bilinear sample at normalised (u, v), pixel centres at ((x + 0.5) / width, ...), clamped.
    glm::vec4 GetPixelBilinear(float u, float v) const;

    // Decodes an image file's bytes (PNG, JPEG, BMP, TGA, GIF's first frame, ...) with stb_image;
    // null and `error` set when they are not a decodable image.
    static std::shared_ptr<Texture2D> Decode(const std::string& bytes, std::string& error);

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<uint8_t> pixels_;
};

}  // namespace dh::engine
