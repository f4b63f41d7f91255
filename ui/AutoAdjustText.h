#pragma once
// Sizes a short label's rectangle to its text: up to 10 characters on one line, longer texts
// measured as two lines of half the characters each (the wider half wins); a short text wider
// than 240 is cut to its longest prefix narrower than that.
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"

namespace dh {

class AutoAdjustText : public engine::Component {
  public:
    static constexpr float Max_Width_Limit = 240;

    // Sets the rectangle's width to the preferred width; the height stays.
    void AdjustText();
    // The width the text is given (see above).
    static float PreferredWidth(const engine::Text& text);

  protected:
    void Awake() override;

  private:
    engine::Ref<engine::Text> _text;
    engine::RectTransform* _rectTransform = nullptr;
};

}  // namespace dh
