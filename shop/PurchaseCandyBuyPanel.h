#pragma once
// The candy shop panel: its title, the candy held (kept current while the panel is enabled)
// and one list item per candy pack, made from the item template under the scroll content.
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/Handler.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "gamecenter/GameItem.h"
#include "ui/UIBase.h"

namespace dh {

class PurchaseCandyItemCandy;

class PurchaseCandyBuyPanel : public UIBase {
  public:
    static constexpr const char* kTitlePath = "Title/Text";
    static constexpr const char* kCandyNumPath = "CandyInfo/Text";
    static constexpr const char* kCloseBtnPath = "Back/CloseBtn";
    static constexpr const char* kScrollPath = "Scroll";
    static constexpr const char* kItemTemplate =
        "Prefabs/PurchaseCandyBuyPanel/PurchaseCandyItemCandy";

    void Show() override;
    // Runs once, instead of hiding the panel, at the next close.
    void SetCloseAction(std::function<void()> ac) { closeCallback = std::move(ac); }
    const std::vector<engine::Ref<PurchaseCandyItemCandy>>& CandyItems() const {
        return candyItems;
    }

    engine::Ref<engine::Text> titleText, candyNumText;
    engine::Ref<engine::GameObject> closeBtn;
    engine::Ref<engine::ScrollRect> scroll;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void BindChildren();
    void RefreshCandyNum();
    void OnItemChanged(GameItem*) { RefreshCandyNum(); }
    void OnClose();
    void RebuildList();
    void FillList(const nlohmann::json* itemTemplate);

    std::function<void()> closeCallback;
    std::vector<engine::Ref<PurchaseCandyItemCandy>> candyItems;
    int32_t index = 0;  // items made by the latest rebuild
    int32_t rebuilds_ = 0;
    Handler<GameItem*> itemHandler_{this, &PurchaseCandyBuyPanel::OnItemChanged};
};

}  // namespace dh
