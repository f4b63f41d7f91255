// Decodes arbitrary bytes as an image; a decoded texture must have the size it claims.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/net/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto texture = dh::engine::Texture2D::Decode(
        std::string(reinterpret_cast<const char*>(data), size), error);
    if (texture) {
        const size_t expected = static_cast<size_t>(texture->Width()) * texture->Height() * 4;
        if (texture->Width() <= 0 || texture->Height() <= 0 || texture->Pixels().size() != expected)
            std::abort();
        texture->GetPixel(texture->Width() - 1, texture->Height() - 1);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
