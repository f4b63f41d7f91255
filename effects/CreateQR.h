#pragma once
// A QR code of a text as a 256 x 256 texture (margin 0, error correction H), shown in a raw
// image when one is set.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/RawImage.h"

namespace dh {

class CreateQR : public engine::Component {
  public:
    static constexpr int kSize = 256;

    std::string m_EncodeText;
    engine::Ref<engine::RawImage> m_QRCode;

    const std::string& EncodeText() const { return m_EncodeText; }
    // Sets the text and makes its code.
    std::shared_ptr<engine::Texture2D> GenerateQRCode(std::string value);
    // The code of m_EncodeText (null, logged, when it cannot be encoded; m_QRCode then keeps
    // what it showed).
    std::shared_ptr<engine::Texture2D> CreateQRCode();
};

}  // namespace dh
