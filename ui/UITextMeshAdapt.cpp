/*
 * Awake finds the text and the rectangle once and fills in missing size limits; CalculateTextSize
 * then measures the text and resizes the rectangle, and returns without a change while either is
 * absent. A font size reduced by one call stays reduced for the next.
 */
#include "ui/UITextMeshAdapt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"

namespace dh {
namespace {

// Searches depth first: a child's whole subtree comes before its next sibling. The starting object
// itself is not examined.
engine::Text* FirstTextBelow(engine::Transform& t) {
    for (engine::Transform* child : t.Children()) {
        if (auto* text = child->GetGameObject().GetComponent<engine::Text>()) return text;
        if (auto* text = FirstTextBelow(*child)) return text;
    }
    return nullptr;
}

}  // namespace

void UITextMeshAdapt::Awake() {
    _textMesh = FirstTextBelow(GetTransform());
    _rectTransform = &engine::EnsureRectTransform(GetGameObject());
    if (MaxSize.x <= 0) MaxSize.x = static_cast<float>(engine::Device::ScreenWidth());
    if (MaxSize.y <= 0) MaxSize.y = static_cast<float>(engine::Device::ScreenHeight());
}

void UITextMeshAdapt::CalculateTextSize() {
    engine::Text* text = _textMesh.Get();
    if (!text || !_rectTransform) return;
    // Returns to the largest size before measuring, so an earlier, smaller result does not limit
    // this one.
    _rectTransform->SetSizeDelta(MaxSize);
    engine::TextLayout layout = text->Layout();
    if (layout.size.y > MaxSize.y || layout.lineCount > MaxLineCount) {
        while (text->FontSize() > MinFontSize && layout.lineCount > MaxLineCount) {
            text->SetFontSize(text->FontSize() - 1);
            layout = text->Layout();
        }
    }
    // Wrapped text keeps the width it was wrapped in (a narrower bubble would wrap it anew);
    // one line gets its own width, in whole pixels.
    const float textWidth =
        layout.lineCount > 1 ? MaxSize.x - padding.x - padding.y : std::ceil(layout.size.x);
    // With padding (10, 10, 5, 5), one line of 80.3 x 20 gives 101 x 30.
    glm::vec2 size(textWidth + padding.x + padding.y,
                   std::ceil(layout.size.y) + padding.z + padding.w);
    if (MinSize.x > 0) size.x = std::max(size.x, MinSize.x);
    if (MinSize.y > 0) size.y = std::max(size.y, MinSize.y);
    _rectTransform->SetSizeDelta(size);
}

}  // namespace dh
