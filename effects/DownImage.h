#pragma once
// Shows a picture downloaded from a URL in the image on its object. Pictures are kept for the
// life of the engine, one per URL (poolSprites); requests for a URL still downloading wait
// for that download instead of starting another. A failed download, or an answer that is not
// an image, is logged as an error with the URL and leaves the image as it was.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace dh {

class DownImage : public engine::Component {
  public:
    engine::Ref<engine::Image> imageComponent;

    static std::map<std::string, std::shared_ptr<engine::Sprite>>& poolSprites();

    // Runs on the shared routine runner; the picture shows once it is in.
    void SetImageUrl(std::string imageUrl);

  protected:
    void Awake() override;
};

}  // namespace dh
