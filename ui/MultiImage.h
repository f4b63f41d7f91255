#pragma once
// Switches an image between authored pictures by index (MultiImage: a target image chosen in
// the template; UIMultiImage: the image on its own object), optionally at native size.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace dh {

// Shows picture `index` on `target` (an index outside the list becomes 0) and stores it;
// nothing without a target or pictures.
void ShowPicture(engine::Image* target,
                 const std::vector<std::shared_ptr<engine::Sprite>>& pictures, int32_t& stored,
                 int32_t index, bool nativeSize);

class MultiImage : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> image;
    int32_t imageIndex = 0;
    engine::Ref<engine::Image> target;
    bool setNativeSize = false;

    void SetImageIndex(int32_t index) {
        ShowPicture(target.Get(), image, imageIndex, index, setNativeSize);
    }
    // Null outside the list.
    std::shared_ptr<engine::Sprite> GetSprite(int32_t index) const;
    // Replaces an entry inside the list.
    void SetImageSprite(int32_t index, std::shared_ptr<engine::Sprite> sprite);
    // Removes the shown picture.
    void Clear();

  protected:
    void Start() override { SetImageIndex(imageIndex); }
};

class UIMultiImage : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> ImageList;
    bool NativeSize = false;
    int32_t imageIndex = 0;

    void SetImageIndex(int32_t index) {
        ShowPicture(m_img.Get(), ImageList, imageIndex, index, NativeSize);
    }
    std::shared_ptr<engine::Sprite> GetSprite(int32_t index) const;

  protected:
    void Awake() override;
    void Start() override { SetImageIndex(imageIndex); }

  private:
    engine::Ref<engine::Image> m_img;
};

}  // namespace dh
