/*
 * Turns the device's safe area, in pixels, into anchors given as fractions of the screen. Refresh
 * first puts a moved panel back to the offsets saved by ApplySafeArea, then applies the area only
 * when it differs from the last one. Both need the panel pointer, which Awake sets.
 */
#include "ui/SafeArea.h"

#include <glm/geometric.hpp>

namespace dh {
namespace {

bool Differs(glm::vec2 a, glm::vec2 b) {
    // Compares the squared distance, so the limit is a distance of 1e-5.
    return glm::dot(a - b, a - b) >= 1e-10f;
}

float ScreenW() {
    return static_cast<float>(engine::Device::ScreenWidth());
}
float ScreenH() {
    return static_cast<float>(engine::Device::ScreenHeight());
}

}  // namespace

float SafeArea::topOffset() {
    return ScreenH() - engine::Device::SafeArea().height;
}

float SafeArea::OffsetY() {
    const engine::ScreenRect r = engine::Device::SafeArea();
    // y counts from the bottom: screen height 2000, y 60 and height 1840 give 100 here, while
    // topOffset gives 160, both insets together.
    return ScreenH() - (r.y + r.height);
}

float SafeArea::OffsetYPercent() {
    return OffsetY() / ScreenH();
}

void SafeArea::Awake() {
    panel = &engine::EnsureRectTransform(GetGameObject());
    Refresh();
}

void SafeArea::Refresh() {
    if (!panel) return;
    if (Differs(panel->OffsetMin(), lastOffsetMin) || Differs(panel->OffsetMax(), lastOffsetMax)) {
        panel->SetOffsetMin(lastOffsetMin);
        panel->SetOffsetMax(lastOffsetMax);
        panel->SetSizeDelta(lastSizeDelta);
    }
    const engine::ScreenRect r = engine::Device::SafeArea();
    if (!(r == lastSafeArea)) ApplySafeArea(r);
}

void SafeArea::ApplySafeArea(const engine::ScreenRect& r) {
    lastSafeArea = r;
    lastSizeDelta = panel->SizeDelta();
    lastOffsetMin = panel->OffsetMin();
    lastOffsetMax = panel->OffsetMax();
    const float w = ScreenW(), h = ScreenH();
    if (!ignoreBottomSafeArea) panel->SetAnchorMin({r.x / w, r.y / h});
    panel->SetAnchorMax({(r.x + r.width) / w, (r.y + r.height) / h});
    for (const auto& ref : targetList) {
        engine::GameObject* go = ref.Get();
        if (!go) continue;
        engine::RectTransform* target = &engine::EnsureRectTransform(*go);
        // Undoes the inset for a child of the safe area: screen width 1000, x 100 and width 800
        // give -0.125 and 1.125, a span of 1.25 times 800, the full 1000.
        target->SetAnchorMin({-r.x / r.width, -r.y / r.height});
        target->SetAnchorMax(
            {(w - (r.x + r.width)) / r.width + 1, (h - (r.y + r.height)) / r.height + 1});
    }
}

}  // namespace dh
