#pragma once
// QR codes drawn into textures through zxing-cpp: plain, coloured, and coloured with an icon
// pasted in the middle. A text the library cannot encode (empty, or over the capacity of the
// largest code at the error-correction level) is logged and gives a null texture.
#include <ZXing/BitMatrix.h>

#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/net/Texture2D.h"

namespace dh {

class QRCodeUtils {
  public:
    // Black on white, margin 1, UTF-8, the library's default error correction; as large as
    // the library's matrix (the requested size unless the code needs more).
    static std::shared_ptr<engine::Texture2D> GenerateQRImage1(const std::string& content,
                                                               int width, int height);
    // `color` on opaque white, margin 1, UTF-8, error correction M; the texture has the size
    // of the module matrix the library returns. The second form hands that matrix back.
    static std::shared_ptr<engine::Texture2D> GenerateQRImageWithColor(const std::string& content,
                                                                       int width, int height,
                                                                       glm::vec4 color);
    static std::shared_ptr<engine::Texture2D> GenerateQRImageWithColor(const std::string& content,
                                                                       int width, int height,
                                                                       glm::vec4 color,
                                                                       ZXing::BitMatrix& bitMatrix);
    // The coloured code with `centerIcon`'s pixels over its middle.
    static std::shared_ptr<engine::Texture2D> GenerateQRImageWithColorAndIcon(
        const std::string& content, int width, int height, glm::vec4 color,
        const engine::Texture2D& centerIcon);

    // Encodes `content` as a QR code matrix; false, logged, when the library refuses it.
    // eccLevel: the library's 0..8 scale (-1 its default), margin in modules.
    static bool Encode(const std::string& content, int width, int height, int margin, int eccLevel,
                       ZXing::BitMatrix& out);
    // Black modules on white, the matrix's top row at the texture's top.
    static std::shared_ptr<engine::Texture2D> ToTexture(const ZXing::BitMatrix& matrix);
};

}  // namespace dh
