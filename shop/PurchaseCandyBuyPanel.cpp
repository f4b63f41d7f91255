/*
 * Fills the candy shop panel and keeps its candy count current. Enabling binds the children, hooks
 * up the close button and starts listening for item changes; showing sets the title, refreshes the
 * count and starts a rebuild of the list. The rebuild clears the old items at once, but the new
 * ones arrive later, when the item template has loaded and FillList stacks one item per candy
 * pack. A counter shared by RebuildList and its callback lets a late template load be ignored.
 */
#include "shop/PurchaseCandyBuyPanel.h"

#include <string>

#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "engine/content/ObjectTemplate.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/UserInfo.h"
#include "shop/PanelParts.h"
#include "shop/PurchaseCandyItemCandy.h"
#include "shop/ShopItemLookup.h"
#include "ui/UIEventListener.h"
#include "ui/UIPanelManager.h"

namespace dh {
namespace {

// The items (centred on their anchor at the top of the scroll content) stack downwards.
constexpr float kItemSpacing = 16;

}  // namespace

// Templates add the root's components before those of its children, so the children are
// bound again whenever the panel is enabled or shown.
void PurchaseCandyBuyPanel::BindChildren() {
    engine::GameObject& root = GetGameObject();
    titleText = PanelParts::Component<engine::Text>(root, kTitlePath);
    candyNumText = PanelParts::Component<engine::Text>(root, kCandyNumPath);
    closeBtn = PanelParts::Object(root, kCloseBtnPath);
    scroll = PanelParts::Component<engine::ScrollRect>(root, kScrollPath);
}

// The count is written here as well as on NotifyItemSignal, because the signal reports changes and
// not the amount already held when the panel opens.
void PurchaseCandyBuyPanel::Show() {
    UIBase::Show();
    BindChildren();
    if (engine::Text* title = titleText.Get()) {
        title->SetText("糖果充值");
        const std::string language = UserInfo::Instance().Langue();
        const bool chinese = language == UserInfo::Language_CN || language == UserInfo::Language_TW;
        title->SetFontSize(chinese ? 50 : 40);
    }
    RefreshCandyNum();
    RebuildList();
}

// Binding comes first, since the click handler is attached through closeBtn. The handler captures
// a raw this, and OnDisable takes it and the signal listener off again, so the two methods must
// stay paired.
void PurchaseCandyBuyPanel::OnEnable() {
    BindChildren();
    if (engine::GameObject* close = closeBtn.Get())
        UIEventListener::Get(*close)->onClick = [this](engine::GameObject*) { OnClose(); };
    SignalFactory::Create<NotifyItemSignal>().AddListener(itemHandler_);
}

void PurchaseCandyBuyPanel::OnDisable() {
    if (engine::GameObject* close = closeBtn.Get())
        if (auto* listener = close->GetComponent<UIEventListener>()) listener->onClick = nullptr;
    SignalFactory::Create<NotifyItemSignal>().RemoveListener(itemHandler_);
}

void PurchaseCandyBuyPanel::RefreshCandyNum() {
    if (engine::Text* text = candyNumText.Get())
        text->SetText(std::to_string(LoginDataExtension::GetCandyNum()));
}

void PurchaseCandyBuyPanel::OnClose() {
    // The callback is moved out and the member cleared before the call, so it runs for one close
    // and may itself set a new close action without that being wiped afterwards.
    if (closeCallback) {
        auto callback = std::move(closeCallback);
        closeCallback = nullptr;
        callback();
        return;
    }
    UIPanelManager::Instance().Hide(PanelEnum());
}

void PurchaseCandyBuyPanel::RebuildList() {
    // Items are held as Refs and checked before use, so one that has already been destroyed is
    // skipped.
    for (auto& item : candyItems)
        if (PurchaseCandyItemCandy* old = item.Get())
            engine::GameObject::Destroy(&old->GetGameObject());
    candyItems.clear();
    index = 0;
    // Only the latest rebuild fills the list (a second show may come before the template).
    const int32_t rebuild = ++rebuilds_;
    // The load may finish after the panel is gone, so the callback holds a Ref and not this, and
    // checks it before reading rebuilds_.
    engine::Ref<PurchaseCandyBuyPanel> self(this);
    CoroutineManager::StartCoroutine(UIPanelManager::Instance().loadUIItemTemplate(
        kItemTemplate, [self, rebuild](const nlohmann::json* itemTemplate) {
            PurchaseCandyBuyPanel* panel = self.Get();
            if (panel && panel->rebuilds_ == rebuild) panel->FillList(itemTemplate);
        }));
}

void PurchaseCandyBuyPanel::FillList(const nlohmann::json* itemTemplate) {
    engine::ScrollRect* view = scroll.Get();
    // Without a template or scroll view the list stays empty, as RebuildList has already cleared
    // it.
    if (!itemTemplate || !view) return;
    engine::RectTransform* content = view->Content();
    engine::Transform& parent = content ? *content : view->GetTransform();
    float top = 0;
    for (PurchaseShopData* pack : ShopItemLookup::CandyPacks()) {
        std::string error;
        engine::GameObject* go = engine::ObjectTemplate::Instantiate(*itemTemplate, &parent, error);
        auto* item = go ? go->GetComponent<PurchaseCandyItemCandy>() : nullptr;
        // The first item that cannot be made ends the fill: the half-made object is destroyed, and
        // the items before it stay in the list.
        if (!item) {
            LogUtility::LogError("PurchaseCandyBuyPanel: the candy item cannot be created: ",
                                 go ? std::string("no PurchaseCandyItemCandy") : error);
            if (go) engine::GameObject::Destroy(go);
            return;
        }
        engine::RectTransform& rect = engine::EnsureRectTransform(*go);
        const glm::vec2 size = rect.SizeDelta();
        // Subtracting half the height places the item's centre so that its upper edge lies at top.
        // With items 100 high, the first centre is at -50, top becomes 116 and the second centre
        // is at -166.
        rect.SetAnchoredPosition({rect.AnchoredPosition().x, -top - size.y * 0.5f});
        top += size.y + kItemSpacing;
        item->SetData(pack);
        candyItems.emplace_back(item);
        ++index;
    }
}

}  // namespace dh
