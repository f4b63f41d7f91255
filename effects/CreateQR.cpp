/*
 * Encodes the stored text into a QR matrix and turns that into a texture, which is returned and
 * also shown when an image is set.
 */
#include "effects/CreateQR.h"

#include "effects/QRCodeUtils.h"

namespace dh {
namespace {

// The library's 0..8 error-correction scale: 8 is level H.
constexpr int kEccH = 8;

}  // namespace

std::shared_ptr<engine::Texture2D> CreateQR::GenerateQRCode(std::string value) {
    m_EncodeText = std::move(value);
    return CreateQRCode();
}

std::shared_ptr<engine::Texture2D> CreateQR::CreateQRCode() {
    ZXing::BitMatrix matrix;
    // GenerateQRCode has already stored the text, so m_EncodeText keeps it even when encoding
    // fails.
    if (!QRCodeUtils::Encode(m_EncodeText, kSize, kSize, 0, kEccH, matrix)) return nullptr;
    auto texture = QRCodeUtils::ToTexture(matrix);
    if (m_QRCode) m_QRCode->SetTexture(texture);
    return texture;
}

}  // namespace dh
