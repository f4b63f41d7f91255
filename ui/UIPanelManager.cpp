/*
 * Drives dialog panels through load, show, hide and destruction. Show takes a registered panel or
 * first runs LoadPanel as a coroutine; ShowByType then updates the show map or the reverse stack
 * according to the panel's show mode, appends the panel to the show list and dispatches a signal.
 * Hide undoes those steps, and Clear also destroys the panel. The show list is the shared record
 * of opening order: GetTop, the mask's click handler and GetUITypeMaxSortingOrder depend on it. A
 * panel must be registered under its id before Hide or Clear will act on it.
 */
#include "ui/UIPanelManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "content/AssetBundleManager.h"
#include "core/CoroutineManager.h"
#include "core/LogUtility.h"
#include "core/Signal.h"
#include "engine/content/ContentAssets.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Services.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "ui/PanelSignals.h"
#include "ui/UIPanelPath.h"

namespace dh {
namespace {

// Prefix for a failed load of any panel or item template; the path logged after it tells which one
// it was, whatever the text names.
constexpr const char* kLoadError = "LoadAssetAsync PurchaseCandyBuyPanel err : ";

// An inactive object cuts off its whole subtree, while a disabled canvas is skipped alone and its
// children are still visited.
void CollectActiveCanvases(engine::GameObject& go, std::vector<engine::Canvas*>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (auto* canvas = go.GetComponent<engine::Canvas>(); canvas && canvas->Enabled())
        out.push_back(canvas);
    for (engine::Transform* child : go.GetTransform().Children())
        CollectActiveCanvases(child->GetGameObject(), out);
}

// Parents come before children and siblings keep their order; EffectOrderCtrl numbers the
// renderers in exactly this sequence.
void CollectActiveRenderers(engine::GameObject& go, std::vector<engine::Renderer*>& out) {
    if (!go.ActiveInHierarchy()) return;
    for (engine::Renderer* renderer : go.GetComponents<engine::Renderer>())
        if (renderer->Enabled()) out.push_back(renderer);
    for (engine::Transform* child : go.GetTransform().Children())
        CollectActiveRenderers(child->GetGameObject(), out);
}

// Loads the template at `fullPath` frame by frame; null after logging when there is none.
engine::Routine LoadTemplate(std::string fullPath, std::shared_ptr<nlohmann::json> out) {
    // The result travels through the shared `out`, which the caller and this coroutine both keep
    // alive across the suspended frames.
    BaseAssetAsyncLoader* loader =
        AssetBundleManager::Instance()->LoadAssetAsync(fullPath, "GameObject", 0, false);
    while (!loader->IsDone()) co_await engine::Wait::NextFrame();
    // The cast yields null for a missing asset or one of another type; `*out` then stays JSON
    // null, which is how callers recognise failure.
    if (auto tpl = std::dynamic_pointer_cast<engine::JsonAsset>(loader->asset)) *out = tpl->Data();
    loader->Dispose();
    if (out->is_null()) LogUtility::LogError(kLoadError, fullPath);
}

// Returns a snapshot without the dead handles, so a loop over it stays valid even if a panel's
// Freeze or ReShow changes the source vector.
std::vector<UIBase*> Live(const std::vector<engine::Ref<UIBase>>& refs) {
    std::vector<UIBase*> out;
    for (const auto& r : refs)
        if (r) out.push_back(r.Get());
    return out;
}

}  // namespace

// One per engine: a new engine starts with a new manager.
UIPanelManager& UIPanelManager::Instance() {
    // The lambda is written inside a member function and can therefore reach the private
    // constructor, which std::make_unique could not.
    return engine::Services::Current().Get<UIPanelManager>(
        [] { return std::unique_ptr<UIPanelManager>(new UIPanelManager()); });
}

UIPanelManager::UIPanelManager() {
    engine::Engine& engine = engine::Engine::Current();
    NormalParent = engine.Find(kNormalLayerName);
    popUpParent = engine.Find(kPopUpLayerName);
    // A missing layer is logged but not fatal: the mask or the panels meant for it simply get no
    // parent.
    if (!NormalParent || !popUpParent)
        LogUtility::LogError("UIPanelManager: the scene lacks ", kNormalLayerName, " or ",
                             kPopUpLayerName);
    engine::GameObject* mask = engine.CreateGameObject(kMaskName);
    mask->AddComponent<engine::Image>();
    mask->AddComponent<engine::Button>();
    if (popUpParent) mask->GetTransform().SetParent(&popUpParent->GetTransform(), false);
    auto& rect = engine::EnsureRectTransform(*mask);
    rect.SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});  // covers the whole layer
    mask->SetActive(false);
    maskPanel = mask;
}

std::string UIPanelManager::FullPath(const std::string& templatePath) {
    return fmt::format("Assets/Game/{0}.prefab", templatePath);
}

// Null means the layer is absent or the form type is unknown; LoadPanel then leaves the panel
// unparented.
engine::Transform* UIPanelManager::LayerFor(UIFormType formType) const {
    if (formType == UIFormType::PopUp) return popUpParent ? &popUpParent->GetTransform() : nullptr;
    if (formType == UIFormType::Normal)
        return NormalParent ? &NormalParent->GetTransform() : nullptr;
    return nullptr;
}

// ------------------------------------------------------------------------------- panels

engine::Routine UIPanelManager::LoadPanel(UIPanelEnum panelEnum) {
    // Registration is the last step, so a load that fails at any point leaves no entry behind, and
    // Show detects failure by finding none.
    const std::string fullPath = FullPath(UIPanelPath::Get(panelEnum));
    auto tpl = std::make_shared<nlohmann::json>();
    co_await LoadTemplate(fullPath, tpl);
    if (tpl->is_null()) co_return;
    std::string error;
    // Instantiated without a parent because the target layer depends on `baseType`, which can be
    // read only once the component exists.
    engine::GameObject* go = engine::ObjectTemplate::Instantiate(*tpl, nullptr, error);
    UIBase* ui = go ? go->GetComponent<UIBase>() : nullptr;
    if (!ui) {
        LogUtility::LogError(kLoadError, fullPath,
                             go ? " (no UIBase on its root)" : " (" + error + ")");
        if (go) engine::Engine::Current().Destroy(go);
        co_return;
    }
    UIPanelManager& self = Instance();  // the manager that is current when the load ends
    if (engine::Transform* layer = self.LayerFor(ui->baseType.UI_FormType))
        go->GetTransform().SetParent(layer, false);
    // Done after parenting, since offsets, local scale and local position are all relative to the
    // parent.
    auto& rect = engine::EnsureRectTransform(*go);
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetLocalScale(glm::vec3(1));
    rect.SetLocalPosition(glm::vec3(0));
    go->SetActive(false);
    // ShowByType, Hide and Clear read this id back from the panel, so it has to be set before the
    // panel is registered.
    ui->SetPanenEnum(panelEnum);
    // Happens once per load, not on later shows of the cached panel. The stacked panels are only
    // dropped from the stack here, not hidden.
    if (ui->baseType.isClearReverseChange) self.uiCurrentStacks.clear();
    // Assignment rather than emplace, so the dead handle of a destroyed panel with this id is
    // replaced.
    self.uiAllCacheDict[panelEnum] = ui;
}

void UIPanelManager::Show(UIPanelEnum panelEnum, std::function<void(UIBase*)> callback) {
    UIPanelPath::Get(panelEnum);
    // For a registered panel the callback runs before Show returns; otherwise it runs after the
    // load, with null if that failed.
    if (UIBase* ui = GetUI(panelEnum)) {
        ShowByType(ui, callback);
        return;
    }
    // Captures the id and not `this`, because the engine, and the manager with it, may have been
    // replaced while the load was running.
    CoroutineManager::StartCoroutineWithBack(LoadPanel(panelEnum), [panelEnum, callback] {
        UIPanelManager& manager = Instance();
        if (UIBase* ui = manager.GetUI(panelEnum)) {
            manager.ShowByType(ui, callback);
        } else if (callback) {
            callback(nullptr);
        }
    });
}

// Normal leaves other panels alone, Reverse freezes only the stack's top, and HideOther freezes
// everything in the show map and the stack. With P on the reverse stack, showing Q freezes P and
// makes the stack [P, Q]; hiding then pops Q and calls ReShow on P.
void UIPanelManager::ShowByType(UIBase* ui, const std::function<void(UIBase*)>& callback) {
    const UIPanelEnum id = ui->PanelEnum();
    switch (ui->baseType.UI_ShowType) {
        case UIShowType::Normal:
            uiShowCacheDict.try_emplace(id, ui);
            ui->Show();
            break;
        case UIShowType::Reverse:
            if (!uiCurrentStacks.empty() && uiCurrentStacks.back())
                uiCurrentStacks.back()->Freeze();
            ui->Show();
            uiCurrentStacks.emplace_back(ui);
            break;
        case UIShowType::HideOther:
            // The panel is already in the map, so running the loop below would freeze the panel
            // itself.
            if (uiShowCacheDict.contains(id)) break;
            for (auto& [key, shown] : uiShowCacheDict)
                if (shown) shown->Freeze();
            for (UIBase* stacked : Live(uiCurrentStacks)) stacked->Freeze();
            ui->Show();
            // Added only after the freezing loop, so that the new panel is not among those frozen.
            uiShowCacheDict.emplace(id, ui);
            break;
    }
    // The newest goes last; GetTop and Hide search from that end.
    showQueueList.emplace_back(ui);
    SignalFactory::Create<PanelShowSignal>().Dispatch(id);
    if (callback) callback(ui);
}

void UIPanelManager::Hide(UIPanelEnum panelEnum) {
    // An id that was never loaded, or whose panel has been destroyed, is ignored without a signal.
    UIBase* ui = GetUI(panelEnum);
    if (!ui) return;
    switch (ui->baseType.UI_ShowType) {
        case UIShowType::Normal:
            if (auto it = uiShowCacheDict.find(panelEnum); it != uiShowCacheDict.end()) {
                if (it->second) it->second->Hide();
                uiShowCacheDict.erase(it);
            }
            break;
        case UIShowType::Reverse:  // the top of the stack goes, whatever id was named
            if (!uiCurrentStacks.empty()) {
                // Copied and popped before Hide is called, so anything Hide triggers already sees
                // the stack without this panel.
                PanelRef top = uiCurrentStacks.back();
                uiCurrentStacks.pop_back();
                if (top) top->Hide();
                if (!uiCurrentStacks.empty() && uiCurrentStacks.back())
                    uiCurrentStacks.back()->ReShow();
            }
            break;
        case UIShowType::HideOther:
            if (auto it = uiShowCacheDict.find(panelEnum); it != uiShowCacheDict.end()) {
                if (it->second) it->second->Hide();
                // Erased before the loop, otherwise the panel just hidden would be shown again
                // with the rest.
                uiShowCacheDict.erase(it);
                for (auto& [key, shown] : uiShowCacheDict)
                    if (shown) shown->ReShow();
                for (UIBase* stacked : Live(uiCurrentStacks)) stacked->ReShow();
            }
            break;
    }
    for (auto it = showQueueList.begin(); it != showQueueList.end(); ++it)
        if (!*it || (*it)->PanelEnum() == panelEnum) {
            showQueueList.erase(it);
            SignalFactory::Create<PanelHideSignal>().Dispatch(panelEnum);
            break;
        }
    for (auto it = showQueueList.rbegin(); it != showQueueList.rend(); ++it)
        if (*it && (*it)->isActive) {
            (*it)->ReShow();  // puts the mask back under the topmost live pop-up
            break;
        }
}

// A panel still shown is hidden first, so the containers, the mask and the signals stay true.
void UIPanelManager::Clear(UIBase* panel) {
    if (!panel) return;
    const UIPanelEnum id = panel->PanelEnum();
    // Skips a panel that is not the one registered under its id, such as one that has already been
    // cleared.
    if (GetUI(id) != panel) return;
    if (panel->isActive) Hide(id);
    panel->Clear();
    // Removes every entry for the panel, as the list may hold it more than once, and sweeps out
    // dead handles on the way.
    std::erase_if(showQueueList, [panel](const PanelRef& r) { return !r || r.Get() == panel; });
    std::erase_if(uiCurrentStacks, [panel](const PanelRef& r) { return !r || r.Get() == panel; });
    if (auto it = uiShowCacheDict.find(id);
        it != uiShowCacheDict.end() && it->second.Get() == panel)
        uiShowCacheDict.erase(it);
    // With the registry entry gone, the next Show of this id loads the template afresh.
    uiAllCacheDict.erase(id);
    engine::Engine::Current().Destroy(&panel->GetGameObject());
}

// Calls Hide on no panel, unlike Clear. Cached item templates go too, so pointers handed out by
// loadUIItemTemplate are invalid afterwards.
void UIPanelManager::ClearAll() {
    RemoveMask();
    for (auto& [id, panel] : uiAllCacheDict)
        if (panel) {
            panel->Clear();
            engine::Engine::Current().Destroy(&panel->GetGameObject());
        }
    uiShowCacheDict.clear();
    uiAllCacheDict.clear();
    mUIItemDict.clear();
    showQueueList.clear();
    uiCurrentStacks.clear();
}

// Searches from the newest entry and passes over dead or inactive panels, so the result can be
// older than the last one opened; null when none is active.
UIBase* UIPanelManager::GetTop() const {
    for (auto it = showQueueList.rbegin(); it != showQueueList.rend(); ++it)
        if (*it && (*it)->isActive) return it->Get();
    return nullptr;
}

// Reverse panels are kept on the stack and never enter this map, so the result for them is null
// even while they are shown.
UIBase* UIPanelManager::GetShowUI(UIPanelEnum uiName) const {
    auto it = uiShowCacheDict.find(uiName);
    return it == uiShowCacheDict.end() ? nullptr : it->second.Get();
}

// Null covers both an id never loaded and one whose panel was destroyed; Show treats the two alike
// and loads.
UIBase* UIPanelManager::GetUI(UIPanelEnum uiName) const {
    auto it = uiAllCacheDict.find(uiName);
    return it == uiAllCacheDict.end() ? nullptr : it->second.Get();
}

std::vector<UIBase*> UIPanelManager::ShowQueue() const {
    return Live(showQueueList);
}
std::vector<UIBase*> UIPanelManager::ReverseStack() const {
    return Live(uiCurrentStacks);
}

engine::Routine UIPanelManager::loadUIItemTemplate(
    std::string path, std::function<void(const nlohmann::json*)> callback) {
    const std::string fullPath = FullPath(path);
    // `callback` is invoked on every path without a check, so it must not be empty.
    if (auto it = mUIItemDict.find(fullPath); it != mUIItemDict.end()) {
        callback(&it->second);
        co_return;
    }
    auto tpl = std::make_shared<nlohmann::json>();
    co_await LoadTemplate(fullPath, tpl);
    if (tpl->is_null()) {
        callback(nullptr);
        co_return;
    }
    UIPanelManager& self = Instance();
    // The pointer leads into the map. Entries of a std::map do not move when others are added, so
    // it holds until ClearAll.
    callback(&(self.mUIItemDict[fullPath] = std::move(*tpl)));
}

// --------------------------------------------------------------------------------- mask

void UIPanelManager::AddMask(engine::GameObject* ui, UIPenetrateType penetrateType,
                             bool isClickClose) {
    // The handle is weak: if the mask object has been destroyed, the mask methods do nothing.
    engine::GameObject* mask = maskPanel.Get();
    if (!ui || !mask) return;
    float alpha = 1.0f;
    switch (penetrateType) {
        case UIPenetrateType::Transparency:
            alpha = 0.0f;
            break;
        case UIPenetrateType::HalfTransparency:
            alpha = 0.5f;
            break;
        case UIPenetrateType::UnTransparencey:
            alpha = 0.8f;
            break;
        case UIPenetrateType::Penetrate:
            break;
    }
    // Mask and panel must share a parent, because the sibling order set below works only among
    // children of one parent.
    mask->GetTransform().SetParent(ui->GetTransform().Parent(), false);
    GetMaskImage()->SetColor({0, 0, 0, alpha});
    // Penetrate deactivates the mask, so its alpha of 1 is never seen; Transparency keeps it
    // active at alpha 0.
    mask->SetActive(penetrateType != UIPenetrateType::Penetrate);
    mask->GetTransform().SetAsLastSibling();
    auto* button = mask->GetComponent<engine::Button>();
    // The mask is shared and reused, so listeners from its previous use must go, or one click
    // would hide several panels.
    button->onClick.RemoveAllListeners();
    if (isClickClose) button->onClick.AddListener([] { Instance().OnMaskClick(); });
    // The order of the two moves matters: the mask went last first, and moving the panel last now
    // leaves the mask directly beneath it.
    ui->GetTransform().SetAsLastSibling();
    LogUtility::LogWarning("Add Mask", ui->Name());
}

// The top panel is looked up at the time of the click, so the one that closes need not be the one
// AddMask was called for.
void UIPanelManager::OnMaskClick() {
    UIBase* top = GetTop();
    if (top && top->isActive && top->IsActiveAndEnabled()) Hide(top->PanelEnum());
}

// The reverse of AddMask's stacking: `ui` is not moved afterwards, so the invisible mask ends up
// above it, and with no listener a click closes nothing.
void UIPanelManager::AddDisableMask(engine::GameObject* ui) {
    engine::GameObject* mask = maskPanel.Get();
    if (!ui || !mask) return;
    mask->GetTransform().SetParent(ui->GetTransform().Parent(), false);
    GetMaskImage()->SetColor({1, 1, 1, 0});
    mask->SetActive(true);
    mask->GetTransform().SetAsLastSibling();
    mask->GetComponent<engine::Button>()->onClick.RemoveAllListeners();
}

void UIPanelManager::RemoveMask() {
    engine::GameObject* mask = maskPanel.Get();
    if (!mask) return;
    mask->GetComponent<engine::Button>()->onClick.RemoveAllListeners();
    // Taken back to the pop-up layer and made its first child, beneath any panels there.
    mask->GetTransform().SetParent(popUpParent ? &popUpParent->GetTransform() : nullptr, false);
    mask->SetActive(false);
    mask->GetTransform().SetAsFirstSibling();
    LogUtility::LogWarning("Remove Mask");
}

void UIPanelManager::RemoveMaskClick() {
    if (engine::GameObject* mask = maskPanel.Get())
        mask->GetComponent<engine::Button>()->onClick.RemoveAllListeners();
}

engine::Image* UIPanelManager::GetMaskImage() const {
    return maskPanel ? maskPanel->GetComponent<engine::Image>() : nullptr;
}

engine::Transform* UIPanelManager::GetMask() const {
    return maskPanel ? &maskPanel->GetTransform() : nullptr;
}

// True for AddDisableMask's invisible mask as well, and false after AddMask with Penetrate.
bool UIPanelManager::IsExistMask() const {
    return maskPanel && maskPanel->ActiveSelf();
}

// ------------------------------------------------------------------------ sorting orders

int32_t UIPanelManager::GetPanelLimitSortingOrder(UIFormType formType, bool isUpLimit) const {
    // Index 0 is the lower bound and 1 the upper: Normal gives 1 and 200, PopUp 201 and 400, any
    // other type 0.
    const int index = isUpLimit ? 1 : 0;
    if (formType == UIFormType::Normal) return mNormalPanelSortingOrderRange[index];
    if (formType == UIFormType::PopUp) return mPopPanelSortingOrderRange[index];
    return 0;
}

int32_t UIPanelManager::GetTransMaxSortingOrder(engine::Transform* trans) const {
    if (!trans) return 0;
    std::vector<engine::Canvas*> canvases;
    CollectActiveCanvases(trans->GetGameObject(), canvases);
    int32_t best = 0;
    // The first canvas seeds the maximum so that negative orders survive: -5 and -3 give -3, not
    // 0. Only an empty list gives 0.
    for (size_t i = 0; i < canvases.size(); ++i)
        best = i == 0 ? canvases[i]->SortingOrder() : std::max(best, canvases[i]->SortingOrder());
    return best;
}

int32_t UIPanelManager::GetUITypeMaxSortingOrder(UIFormType formType,
                                                 UISortingOrderType orderType) const {
    // Starting at the lower limit means that a form type with no matching panel still gets a
    // usable base, 201 for PopUp.
    int32_t result = GetPanelLimitSortingOrder(formType, false);
    for (UIBase* ui : Live(showQueueList))
        if (ui->baseType.UI_FormType == formType && ui->baseType.UI_SortingOrderType == orderType)
            result = std::max(result, ui->CurrentPanelMaxSortingOrder());
    return result;
}

void UIPanelManager::EffectOrderCtrl(engine::GameObject* obj) const {
    if (!obj) return;
    // With no fixed normal panel the base is max(1 + 1, 40) = 40, so three renderers get 40, 41
    // and 42; with such a panel at 57 they get 58, 59 and 60.
    const int32_t order =
        std::max(GetUITypeMaxSortingOrder(UIFormType::Normal, UISortingOrderType::FixedType) + 1,
                 EffectMinSortingOrder);
    std::vector<engine::Renderer*> renderers;
    CollectActiveRenderers(*obj, renderers);
    for (size_t i = 0; i < renderers.size(); ++i)
        renderers[i]->SetSortingOrder(order + static_cast<int32_t>(i));
}

}  // namespace dh
