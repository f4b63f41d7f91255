#pragma once
// Loads the framework's dialog panels from the content, parents them under the normal layer
// ("NormalLayer") or the pop-up layer ("ClassicLayer"), shows and hides them by their show
// mode, keeps one shared dimming mask ("MaskPanel") directly under the topmost pop-up, and
// gives panels opened later sorting orders above the earlier ones and above scene effects.
//
// Panels are referred to by weak handles from every container (registry, show map, reverse
// stack, show list), so a destroyed panel reads as null everywhere. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "ui/UIBase.h"
#include "ui/UIPanelEnum.h"

namespace dh {

class UIPanelManager {
  public:
    static constexpr const char* kNormalLayerName = "NormalLayer";
    static constexpr const char* kPopUpLayerName = "ClassicLayer";
    static constexpr const char* kMaskName = "MaskPanel";
    static constexpr int32_t EffectSortingRange = 40;
    static constexpr int32_t EffectMinSortingOrder = 40;

    // Created on first use (and again for a new engine): finds the two layers and makes the mask.
    static UIPanelManager& Instance();

    void Show(UIPanelEnum panelEnum, std::function<void(UIBase*)> callback = {});
    void Hide(UIPanelEnum panelEnum);
    void Clear(UIBase* panel);
    void ClearAll();
    UIBase* GetTop() const;
    UIBase* GetShowUI(UIPanelEnum uiName) const;
    UIBase* GetUI(UIPanelEnum uiName) const;
    // Loads (once) the item template "Assets/Game/<path>.prefab" and hands it to `callback`
    // (null when it cannot be loaded); the caller instantiates copies.
    engine::Routine loadUIItemTemplate(std::string path,
                                       std::function<void(const nlohmann::json*)> callback);

    void AddMask(engine::GameObject* ui, UIPenetrateType penetrateType, bool isClickClose);
    void AddDisableMask(engine::GameObject* ui);
    void RemoveMask();
    void RemoveMaskClick();
    engine::Image* GetMaskImage() const;
    engine::Transform* GetMask() const;
    bool IsExistMask() const;

    int32_t GetPanelLimitSortingOrder(UIFormType formType, bool isUpLimit) const;
    int32_t GetTransMaxSortingOrder(engine::Transform* trans) const;
    int32_t GetUITypeMaxSortingOrder(UIFormType formType, UISortingOrderType orderType) const;
    // Gives the active renderers under `obj` (hierarchy order) consecutive sorting orders from
    // just above the fixed normal panels (at least EffectMinSortingOrder); nothing without `obj`.
    void EffectOrderCtrl(engine::GameObject* obj) const;

    // The show list, oldest first (tests and tools).
    std::vector<UIBase*> ShowQueue() const;
    // The reverse stack, bottom first.
    std::vector<UIBase*> ReverseStack() const;

  private:
    UIPanelManager();
    static std::string FullPath(const std::string& templatePath);

    engine::Routine LoadPanel(UIPanelEnum panelEnum);
    void ShowByType(UIBase* ui, const std::function<void(UIBase*)>& callback);
    void OnMaskClick();
    engine::Transform* LayerFor(UIFormType formType) const;

    using PanelRef = engine::Ref<UIBase>;
    std::map<UIPanelEnum, PanelRef> uiAllCacheDict;
    std::map<UIPanelEnum, PanelRef> uiShowCacheDict;
    std::vector<PanelRef> uiCurrentStacks;  // top last
    engine::Ref<engine::GameObject> NormalParent;
    engine::Ref<engine::GameObject> popUpParent;
    engine::Ref<engine::GameObject> maskPanel;
    std::vector<PanelRef> showQueueList;
    std::map<std::string, nlohmann::json> mUIItemDict;
    std::array<int32_t, 2> mNormalPanelSortingOrderRange{1, 200};
    std::array<int32_t, 2> mPopPanelSortingOrderRange{201, 400};
};

}  // namespace dh
