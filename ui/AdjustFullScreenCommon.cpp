/*
 * Applies a template's screen-adaptation entries to their target objects. Awake calls
 * ScreenOperate, which walks AdjustComs in list order and runs size, then position, then scale for
 * each entry. Size and position use either custom values, gated by AdjustManager::Matches, or the
 * component's full-screen offsets, gated by DefaultApplies; scale has custom values only. Relative
 * rules and default offsets add to the rectangle's current values, so a second run would add them
 * again.
 */
#include "ui/AdjustFullScreenCommon.h"

#include <glm/geometric.hpp>

#include "engine/core/RectTransform.h"

namespace dh {
namespace {

// Compares the squared length, so a vector shorter than 0.00001 counts as zero. The position and
// scale rules read such a value as "not set".
bool IsZero(glm::vec2 v) {
    return glm::dot(v, v) < 1e-10f;
}
bool IsZero(glm::vec3 v) {
    return glm::dot(v, v) < 1e-10f;
}

// Dereferences Targets unchecked, so the entry must have the list; AdjustByComs skips entries
// without one. References that resolve to null are passed over.
template <class F>
void ForEachTarget(const AdjustCommponent& entry, F&& apply) {
    for (const auto& ref : *entry.Targets)
        if (engine::GameObject* target = ref.Get()) apply(*target);
}

// Null when the object has a plain transform; the sizing rules then leave that target alone.
engine::RectTransform* RectOf(engine::GameObject& go) {
    return dynamic_cast<engine::RectTransform*>(&go.GetTransform());
}

// Sets one axis of the rectangle's size, keeping its anchors.
void SetSizeOnAxis(engine::RectTransform& rect, int axis, float size) {
    const auto parent = engine::RectTransform::ParentRect(rect).Size();
    glm::vec2 delta = rect.SizeDelta();
    // The size is the anchor span plus the size delta, so the span is taken off first. With a
    // parent 1000 wide, anchors at 0 and 1 and a wanted width of 800, the delta becomes -200.
    delta[axis] = size - parent[axis] * (rect.AnchorMax()[axis] - rect.AnchorMin()[axis]);
    rect.SetSizeDelta(delta);
}

// Entries apply in order, each on the result of the one before. The pivot is set even by a
// relative entry on axis Z or A, which then changes no size.
void CustomSize(const AdjustSizeCom& sizeCom, engine::RectTransform& rect) {
    for (const AdjustStreth& s : sizeCom.strethInfoList) {
        rect.SetPivot(s.anchorPivot);
        if (s.isRelative) {
            // Adding to the delta lengthens the side by exactly strethLength, because the anchor
            // span is unchanged.
            glm::vec2 delta = rect.SizeDelta();
            if (s.axisType == AxisType::X) delta.x += s.strethLength;
            if (s.axisType == AxisType::Y) delta.y += s.strethLength;
            rect.SetSizeDelta(delta);
            continue;
        }
        if (s.axisType == AxisType::X || s.axisType == AxisType::A)
            SetSizeOnAxis(rect, 0, s.size.x);
        if (s.axisType == AxisType::Y || s.axisType == AxisType::A)
            SetSizeOnAxis(rect, 1, s.size.y);
    }
}

}  // namespace

void AdjustFullScreenCommon::ScreenOperate() {
    if (AdjustManager::Instance().IsFullScreen()) AdjustStepFullScreen();
    AdjustByComs();
}

void AdjustFullScreenCommon::AdjustByComs() {
    for (const AdjustCommponent& entry : AdjustComs) {
        if (!entry.Targets) continue;
        AdjustSize(entry);
        AdjustPosition(entry);
        AdjustScale(entry);
    }
}

// Both must hold: the entry is meant for full screens and the current screen is one.
bool AdjustFullScreenCommon::DefaultApplies(const AdjustCommponent& entry) const {
    return entry.screenType == ScreenType::FullScreen && AdjustManager::Instance().IsFullScreen();
}

void AdjustFullScreenCommon::AdjustSize(const AdjustCommponent& entry) {
    if (!entry.SizeCom.enable) return;
    const bool matches = AdjustManager::Instance().Matches(entry.screenType);
    ForEachTarget(entry, [&](engine::GameObject& target) {
        if (entry.SizeCom.isUseDefault) {
            if (DefaultApplies(entry)) DefaultSize(entry, target);
        } else if (auto* rect = RectOf(target); rect && matches) {
            CustomSize(entry.SizeCom, *rect);
        }
    });
}

void AdjustFullScreenCommon::AdjustPosition(const AdjustCommponent& entry) {
    const AdjustPositionCom& com = entry.postionCom;
    if (!com.enable) return;
    const bool matches = AdjustManager::Instance().Matches(entry.screenType);
    ForEachTarget(entry, [&](engine::GameObject& target) {
        if (com.isUseDefault) {
            if (DefaultApplies(entry)) DefaultPosition(entry, target);
            return;
        }
        auto* rect = RectOf(target);
        // A zero customPostion leaves the target where it is in absolute mode too, so a rule
        // cannot place it at exactly (0, 0).
        if (!rect || !matches || IsZero(com.customPostion)) return;
        rect->SetAnchoredPosition(com.isRelative ? rect->AnchoredPosition() + com.customPostion
                                                 : com.customPostion);
    });
}

// There is no default scale: an entry flagged isUseDefault keeps its targets' scale.
void AdjustFullScreenCommon::AdjustScale(const AdjustCommponent& entry) {
    if (!entry.scaleCom.enable || entry.scaleCom.isUseDefault) return;
    ForEachTarget(entry, [&](engine::GameObject& target) {
        AdjustScaleCustom(entry.scaleCom, target, entry.screenType);
    });
}

void AdjustFullScreenCommon::AdjustScaleCustom(const AdjustScaleCom& scaleCom,
                                               engine::GameObject& target, ScreenType type) {
    // customScale starts as zero, so an entry that never set it does not collapse its target.
    if (!AdjustManager::Instance().Matches(type) || IsZero(scaleCom.customScale)) return;
    target.GetTransform().SetLocalScale(scaleCom.customScale);
}

void AdjustFullScreenCommon::DefaultSize(const AdjustCommponent& entry,
                                         engine::GameObject& target) {
    auto* rect = RectOf(target);
    if (!rect) return;
    if (entry.NodeType == AdjustNodeType::NodeBottomBg &&
        DefaultPosOffsetBottom_FullScreen.y != 0) {
        rect->SetPivot({0.5f, 1});
        // The absolute value makes the background taller whichever way the offset points: a y of
        // -34 adds 34.
        rect->SetSizeDelta(rect->SizeDelta() +
                           glm::vec2(0, std::abs(DefaultPosOffsetBottom_FullScreen.y)));
    } else if (entry.NodeType == AdjustNodeType::NodeContentBg) {
        rect->SetPivot({0.5f, 0});
        // The sign counts here: a negative offset makes the content background shorter.
        rect->SetSizeDelta(rect->SizeDelta() + glm::vec2(0, DefaultPositionOffset_FullScreen.y));
    }
}

void AdjustFullScreenCommon::DefaultPosition(const AdjustCommponent& entry,
                                             engine::GameObject& target) {
    auto* rect = RectOf(target);
    if (entry.NodeType == AdjustNodeType::NodeBottom) {
        // Targets without a rectangle are moved through their local position instead, with z
        // unchanged.
        const glm::vec2 offset(DefaultPosOffsetBottom_FullScreen);
        if (rect)
            rect->SetAnchoredPosition(rect->AnchoredPosition() + offset);
        else
            target.GetTransform().SetLocalPosition(target.GetTransform().LocalPosition() +
                                                   glm::vec3(offset, 0));
    } else if (entry.NodeType == AdjustNodeType::NodeTop &&
               AdjustUIType == dh::AdjustUIType::HalfFullScreen && rect) {
        // Only half-full-screen templates shift their top node, and only by the y offset.
        rect->SetAnchoredPosition(rect->AnchoredPosition() +
                                  glm::vec2(0, DefaultPositionOffset_FullScreen.y));
    }
}

}  // namespace dh
