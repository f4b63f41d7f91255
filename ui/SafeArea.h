#pragma once
// Fits its rectangle to the device's safe area (by default leaving the bottom edge alone) and
// anchors the `targetList` rectangles back out to the full screen, so backgrounds still cover
// it. Acts when created and when started; later screen changes are not followed.
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Device.h"

namespace dh {

class SafeArea : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> targetList;  // their rectangles
    bool ignoreBottomSafeArea = true;
    bool debugUseIphoneSimulator = true;  // not consulted
    float debugTopOffset = 0;             // not consulted

    // Screen height minus safe-area height.
    static float topOffset();
    // The top inset in pixels, and as a share of the screen height.
    static float OffsetY();
    static float OffsetYPercent();

    // Puts back a panel moved since the last application, then applies a changed safe area.
    void Refresh();

  protected:
    void Awake() override;
    void Start() override { Refresh(); }

  private:
    void ApplySafeArea(const engine::ScreenRect& r);

    engine::RectTransform* panel = nullptr;
    engine::ScreenRect lastSafeArea;
    glm::vec2 lastSizeDelta{0}, lastOffsetMin{0}, lastOffsetMax{0};
};

}  // namespace dh
