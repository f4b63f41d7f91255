/*
 * Turns text into a QR module matrix with ZXing and paints the matrix into a new texture. Encode
 * is the one place that calls the library's writer, and it turns exceptions into false, which the
 * generators pass on as a null texture. The plain code is painted by ToTexture, the coloured one
 * by its own loop, and the icon variant draws over the finished coloured texture.
 */
#include "effects/QRCodeUtils.h"

#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "engine/core/Log.h"

namespace dh {
namespace {

// The library's 0..8 error-correction scale: 4 is level M.
constexpr int kEccM = 4;

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

Rgba ToRgba(glm::vec4 c) {
    auto byte = [](float v) {
        // The cast truncates, so adding 0.5 rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128.
        // Clamping first keeps values outside 0..1 from overflowing the byte.
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Writes a pixel known to lie inside an RGBA32 texture.
void PutPixel(engine::Texture2D& texture, int x, int y, const Rgba& rgba) {
    std::memcpy(&texture.Pixels()[(static_cast<size_t>(y) * texture.Width() + x) * 4], rgba.data(),
                4);
}

}  // namespace

bool QRCodeUtils::Encode(const std::string& content, int width, int height, int margin,
                         int eccLevel, ZXing::BitMatrix& out) {
    try {
        // If the writer throws, the assignment never happens and `out` keeps its former content.
        out = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                  .setEncoding(ZXing::CharacterSet::UTF8)
                  .setMargin(margin)
                  .setEccLevel(eccLevel)
                  .encode(content, width, height);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error("QR code of " + std::to_string(content.size()) +
                           " bytes cannot be made: " + e.what());
        return false;
    }
}

std::shared_ptr<engine::Texture2D> QRCodeUtils::ToTexture(const ZXing::BitMatrix& matrix) {
    auto texture = std::make_shared<engine::Texture2D>(matrix.width(), matrix.height());
    const int h = matrix.height();
    // Matrix row 0 is the top, while textures keep the bottom row first, so it is painted at y = h
    // - 1.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < matrix.width(); ++col)
            PutPixel(*texture, col, h - 1 - row, matrix.get(col, row) ? kBlack : kWhite);
    return texture;
}

std::shared_ptr<engine::Texture2D> QRCodeUtils::GenerateQRImage1(const std::string& content,
                                                                 int width, int height) {
    ZXing::BitMatrix matrix;
    if (!Encode(content, width, height, 1, -1, matrix)) return nullptr;
    return ToTexture(matrix);
}

std::shared_ptr<engine::Texture2D> QRCodeUtils::GenerateQRImageWithColor(const std::string& content,
                                                                         int width, int height,
                                                                         glm::vec4 color) {
    ZXing::BitMatrix matrix;
    return GenerateQRImageWithColor(content, width, height, color, matrix);
}

std::shared_ptr<engine::Texture2D> QRCodeUtils::GenerateQRImageWithColor(
    const std::string& content, int width, int height, glm::vec4 color,
    ZXing::BitMatrix& bitMatrix) {
    // Level M lets a reader restore roughly 15% of the code's data, which leaves some room for an
    // icon over the middle.
    if (!Encode(content, width, height, 1, kEccM, bitMatrix)) return nullptr;
    auto texture = std::make_shared<engine::Texture2D>(bitMatrix.width(), bitMatrix.height());
    // Pixel (x = c, y = r) shows the matrix element (r, c): the code turned a quarter, which
    // readers take as it is.
    const Rgba ink = ToRgba(color);
    for (int r = 0; r < texture->Height(); ++r)
        for (int c = 0; c < texture->Width(); ++c) {
            // get takes column then row, so r is checked against the width and c against the
            // height. With a matrix that is not square this keeps the access inside; pixels
            // without an element are white.
            const bool set = r < bitMatrix.width() && c < bitMatrix.height() && bitMatrix.get(r, c);
            PutPixel(*texture, c, r, set ? ink : kWhite);
        }
    return texture;
}

std::shared_ptr<engine::Texture2D> QRCodeUtils::GenerateQRImageWithColorAndIcon(
    const std::string& content, int width, int height, glm::vec4 color,
    const engine::Texture2D& centerIcon) {
    auto texture = GenerateQRImageWithColor(content, width, height, color);
    if (!texture) return nullptr;
    const int W = texture->Width(), H = texture->Height();
    const int iw = centerIcon.Width(), ih = centerIcon.Height();
    // Visits the texture's pixels rather than the icon's, so an icon larger than the code is
    // cropped around its centre instead of being written outside.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (std::abs(x - W / 2) <= iw / 2 && std::abs(y - H / 2) <= ih / 2) {
                // Maps the texture's centre to the icon's centre. With W = 256 and iw = 64, x runs
                // from 96 to 160 and ix from 0 to 64; the distance test above keeps ix from going
                // negative.
                const int ix = x - W / 2 + iw / 2, iy = y - H / 2 + ih / 2;
                // An even icon size gives one index too many, such as 64 for a width of 64, which
                // this check leaves out.
                if (ix < iw && iy < ih) texture->SetPixel(x, y, centerIcon.GetPixel(ix, iy));
            }
    return texture;
}

}  // namespace dh
