/*
 * Carries a panel through showing, freezing, re-showing and hiding, and gives its canvases their
 * sorting orders. Show activates the object, adds the mask for a pop-up and then works out the
 * orders from what UIPanelManager reports; ReShow leaves the orders as they are.
 * mCurrentPanelMaxSortingOrder records the highest order given to the panel, and the default reset
 * on Hide puts it back to 0.
 */
#include "ui/UIBase.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "ui/UIPanelManager.h"

namespace dh {
namespace {

void CollectActiveCanvases(engine::GameObject& go, std::vector<engine::Canvas*>& out) {
    // An inactive object ends the walk for its whole subtree, while a disabled canvas is only left
    // out itself. Parents come before their children, so a nested canvas is ordered after the one
    // around it.
    if (!go.ActiveInHierarchy()) return;
    if (auto* canvas = go.GetComponent<engine::Canvas>(); canvas && canvas->Enabled())
        out.push_back(canvas);
    for (engine::Transform* child : go.GetTransform().Children())
        CollectActiveCanvases(child->GetGameObject(), out);
}

}  // namespace

engine::GameObject* UIBase::GoCache() {
    if (_go.IsNull()) _go = &GetGameObject();
    return _go.Get();
}

engine::Transform* UIBase::TransCache() {
    return &GoCache()->GetTransform();
}

void UIBase::AddOwnMask() {
    if (baseType.UI_FormType == UIFormType::PopUp)
        UIPanelManager::Instance().AddMask(GoCache(), baseType.UI_PenetrateType, isClickClose);
}

void UIBase::Show() {
    isActive = true;
    // The object must be active before the orders are given, since CollectActiveCanvases passes
    // over inactive ones.
    GoCache()->SetActive(true);
    AddOwnMask();
    if (RefreshSortingOrderInShow()) OnUpdatePanelSortOrder_OpenOrder();
    // A fixed panel keeps its authored orders; its highest one is what the open-order panels
    // and the effects shown after it are placed above.
    if (baseType.UI_SortingOrderType == UISortingOrderType::FixedType)
        mCurrentPanelMaxSortingOrder =
            UIPanelManager::Instance().GetTransMaxSortingOrder(TransCache());
}

void UIBase::ReShow() {
    isActive = true;
    GoCache()->SetActive(true);
    AddOwnMask();
}

void UIBase::Hide() {
    isActive = false;
    GoCache()->SetActive(false);
    // Pairs with AddOwnMask, which tests the same form type; the two conditions have to stay
    // alike.
    if (baseType.UI_FormType == UIFormType::PopUp) UIPanelManager::Instance().RemoveMask();
    ResetPanelSortingOrder();
}

void UIBase::Freeze() {
    // Only the flag changes: the object stays active and the mask is not touched.
    isActive = false;
}

void UIBase::OnUpdatePanelSortOrder_OpenOrder() {
    if (baseType.UI_SortingOrderType != UISortingOrderType::OpenOrder) return;
    UIPanelManager& manager = UIPanelManager::Instance();
    int32_t base =
        manager.GetUITypeMaxSortingOrder(baseType.UI_FormType, UISortingOrderType::OpenOrder);
    // Uses the fixed orders of Normal panels whatever form this panel has, and keeps a gap of
    // EffectSortingRange above them even when no open-order panel has raised the base.
    const int32_t fixed = std::max(
        manager.GetUITypeMaxSortingOrder(UIFormType::Normal, UISortingOrderType::FixedType),
        UIPanelManager::EffectMinSortingOrder);
    base = std::max(base, fixed + UIPanelManager::EffectSortingRange);
    OnRefreshSortingOrder(base);
}

// The root canvas (added with override sorting when missing) gets base + 1, then every active
// canvas of the panel, the root's first, the next orders; none above the form's upper bound.
void UIBase::OnRefreshSortingOrder(int32_t baseSortingOrder) {
    const int32_t upper =
        UIPanelManager::Instance().GetPanelLimitSortingOrder(baseType.UI_FormType, true);
    engine::GameObject& root = *GoCache();
    auto* rootCanvas = root.GetComponent<engine::Canvas>();
    if (!rootCanvas) {
        rootCanvas = root.AddComponent<engine::Canvas>();
        rootCanvas->SetOverrideSorting(true);
        if (!root.GetComponent<engine::GraphicRaycaster>())
            root.AddComponent<engine::GraphicRaycaster>();
    }
    const int32_t order = std::min(upper, baseSortingOrder + 1);
    mCurrentPanelMaxSortingOrder = order;
    rootCanvas->SetSortingOrder(order);
    std::vector<engine::Canvas*> canvases;
    CollectActiveCanvases(root, canvases);
    // With base 100, upper bound 1000 and two child canvases, order is 101; an enabled root
    // canvas, first in the list, moves on to 102 and the children get 103 and 104, the recorded
    // maximum. With a bound of 103 both children get 103.
    for (size_t i = 0; i < canvases.size(); ++i) {
        const int32_t value = std::min(upper, order + static_cast<int32_t>(i) + 1);
        canvases[i]->SetSortingOrder(value);
        mCurrentPanelMaxSortingOrder = std::max(mCurrentPanelMaxSortingOrder, value);
    }
}

void UIBase::ChangeClickClose(bool ret) {
    isClickClose = ret;
    // Turning it on only stores the flag, which AddOwnMask hands over with the next mask.
    if (!ret) UIPanelManager::Instance().RemoveMaskClick();
}

void UIBase::ResetPos() {
    engine::Transform* t = TransCache();
    t->SetLocalPosition(glm::vec3(0));
    t->SetLocalScale(glm::vec3(1));
    t->SetLocalEulerAngles(glm::vec3(0));
}

void UIBase::ResetAdjustScreenScale() {
    TransCache()->SetLocalScale(glm::vec3(1));
}

}  // namespace dh
