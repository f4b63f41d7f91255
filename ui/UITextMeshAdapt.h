#pragma once
// Fits a bubble to the text inside it: the text is laid out at the largest allowed size, its
// font shrinks (down to MinFontSize) while it takes more than MaxLineCount lines, and the
// bubble becomes the text's size plus the padding, at least MinSize (wrapped text keeps the
// width it was wrapped in, so it does not wrap anew). The engine has no layout
// group, so the padding is this component's own (left, right, top, bottom).
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"

namespace dh {

class UITextMeshAdapt : public engine::Component {
  public:
    glm::vec2 MinSize{0};
    glm::vec2 MaxSize{0};  // a side of 0 or less: the screen's (taken when created)
    int32_t MaxLineCount = 4;
    int32_t MinFontSize = 10;
    glm::vec4 padding{0};  // left, right, top, bottom

    // Needs the text (the first one in the children) and the rectangle.
    void CalculateTextSize();

  protected:
    void Awake() override;

  private:
    engine::Ref<engine::Text> _textMesh;
    engine::RectTransform* _rectTransform = nullptr;
};

}  // namespace dh
