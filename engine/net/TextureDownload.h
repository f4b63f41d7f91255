#pragma once
// A web request whose answer is an image (PNG, JPEG, BMP, TGA, GIF's first frame) decoded into
// a Texture2D when it arrives. An answer that is not a decodable image completes as a protocol
// error with the text "image decode failed: <reason>".
#include <memory>
#include <string>

#include "engine/net/HttpRequest.h"
#include "engine/net/Texture2D.h"

namespace dh::engine {

class TextureDownload : public HttpRequest {
  public:
    using Ptr = std::shared_ptr<TextureDownload>;

    static Ptr Get(std::string url);
    // The decoded texture once the request succeeded; null otherwise.
    std::shared_ptr<Texture2D> Texture() const { return texture_; }

  protected:
    void OnFinished() override;

  private:
    explicit TextureDownload(std::string url) : HttpRequest("GET", std::move(url)) {}
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace dh::engine
