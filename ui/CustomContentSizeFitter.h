#pragma once
// Sizes its rectangle to the preferred size of the text on its object (what it needs without
// wrapping), each side clamped to [min, max]; the rectangle is centred on its anchor while it
// follows the text. Refits in the late update of every frame and on SetLayoutHorizontal /
// SetLayoutVertical.
#include "engine/core/Component.h"

namespace dh {

class CustomContentSizeFitter : public engine::Component {
  public:
    float minWidth = 0;
    float maxWidth = 500;
    float minHeight = 0;
    float maxHeight = 500;

    void SetLayoutHorizontal();
    void SetLayoutVertical();

  protected:
    void LateUpdate() override {
        SetLayoutHorizontal();
        SetLayoutVertical();
    }

  private:
    void Fit(int axis, float min, float max);
};

}  // namespace dh
