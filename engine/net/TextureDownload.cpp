/*
 * Decodes the finished body into a texture before completion callbacks run, failing the request
 * otherwise.
 */
#include "engine/net/TextureDownload.h"

namespace dh::engine {

TextureDownload::Ptr TextureDownload::Get(std::string url) {
    // Plain new, because make_shared cannot reach the private constructor.
    return Ptr(new TextureDownload(std::move(url)));
}

void TextureDownload::OnFinished() {
    std::string error;
    texture_ = Texture2D::Decode(Body(), error);
    if (!texture_) Fail(HttpResult::ProtocolError, "image decode failed: " + error);
}

}  // namespace dh::engine
