/*
 * Both components share ShowPicture, which corrects the index, stores it and sets the sprite.
 * Start shows the authored index through the same path.
 */
#include "ui/MultiImage.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"

namespace dh {
namespace {

bool Inside(size_t size, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

void ShowPicture(engine::Image* target,
                 const std::vector<std::shared_ptr<engine::Sprite>>& pictures, int32_t& stored,
                 int32_t index, bool nativeSize) {
    if (!target || pictures.empty()) return;
    // With three pictures, index 5 or -1 shows picture 0, and 0 is what gets stored.
    if (!Inside(pictures.size(), index)) index = 0;
    stored = index;
    const auto& sprite = pictures[static_cast<size_t>(index)];
    target->SetSprite(sprite);
    // A null entry blanks the image but leaves its size as it was.
    if (nativeSize && sprite) target->GetRectTransform().SetSizeDelta(sprite->rect.Size());
}

std::shared_ptr<engine::Sprite> MultiImage::GetSprite(int32_t index) const {
    return Inside(image.size(), index) ? image[static_cast<size_t>(index)] : nullptr;
}

void MultiImage::SetImageSprite(int32_t index, std::shared_ptr<engine::Sprite> sprite) {
    // Only the list changes here; the image shows the new sprite after the next SetImageIndex with
    // this index.
    if (Inside(image.size(), index)) image[static_cast<size_t>(index)] = std::move(sprite);
}

void MultiImage::Clear() {
    if (engine::Image* t = target.Get()) t->SetSprite(nullptr);
}

std::shared_ptr<engine::Sprite> UIMultiImage::GetSprite(int32_t index) const {
    return Inside(ImageList.size(), index) ? ImageList[static_cast<size_t>(index)] : nullptr;
}

void UIMultiImage::Awake() {
    // Start shows the first picture through m_img, so it has to be found here, before Start runs.
    m_img = GetGameObject().GetComponent<engine::Image>();
}

}  // namespace dh
