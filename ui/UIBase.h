#pragma once
// The base of every framework panel: a component on the root object of the panel template.
// It carries the panel's settings (UIType), shows, hides, freezes and re-shows the panel
// (adding the shared mask under pop-ups) and gives its canvases sorting orders above the
// panels shown before it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/UIPanelEnum.h"
#include "ui/UIType.h"

namespace dh {

class UIPanelManager;

class UIBase : public engine::Component {
  public:
    UIBase() = default;

    UIType baseType;
    // True while the panel is the live, interactive one; false when hidden or frozen.
    bool isActive = false;
    bool isClickClose = false;

    const UIType& CurrentType() const { return baseType; }
    void SetCurrentType(const UIType& type) { baseType = type; }
    int32_t CurrentPanelMaxSortingOrder() const { return mCurrentPanelMaxSortingOrder; }
    UIPanelEnum PanelEnum() const { return panelEnum_; }
    void SetPanenEnum(UIPanelEnum panelEnum) { panelEnum_ = panelEnum; }
    engine::GameObject* GoCache();
    engine::Transform* TransCache();

    virtual engine::Transform* GetParent() { return nullptr; }
    virtual void Show();
    virtual void Hide();
    virtual void ReShow();
    virtual void Freeze();
    virtual void Clear() {}
    virtual void OnPanelOrderChange(UIPanelEnum /*panelType*/, int32_t /*maxSorderOrder*/) {}
    virtual void OnUpdatePanelSortOrder_OpenOrder();
    virtual void OnRefreshSortingOrder(int32_t baseSortingOrder);
    virtual void ResetPanelSortingOrder() { mCurrentPanelMaxSortingOrder = 0; }

    void ChangeClickClose(bool ret);
    void ResetPos();
    // Local scale back to one.
    void ResetAdjustScreenScale();
    void ChangeFont() {}

  protected:
    virtual bool RefreshSortingOrderInShow() const { return true; }
    virtual void onShowComplete() {}
    virtual void onHideComplete() {}

    int32_t mCurrentPanelMaxSortingOrder = 0;

  private:
    void AddOwnMask();

    UIPanelEnum panelEnum_ = UIPanelEnum::PurchaseCandyBuyPanel;
    engine::Ref<engine::GameObject> _go;
};

}  // namespace dh
