/*
 * Builds a panel's template path on first request, passes it through AdjustManager and caches the
 * result, so a later change in adjustment does not reach it. Returned references stay valid
 * because std::map entries do not move.
 */
#include "ui/UIPanelPath.h"

#include <fmt/format.h>

#include "ui/AdjustManager.h"

namespace dh {

const std::string& UIPanelPath::Get(UIPanelEnum panelEnum) {
    if (auto it = pathDic.find(panelEnum); it != pathDic.end()) return it->second;
    const std::string name = UIPanelEnumName(panelEnum);
    std::string path = panelEnum == UIPanelEnum::PurchaseCandyBuyPanel
                           ? fmt::format("Prefabs/{0}/{1}", name, name)
                           : fmt::format("Prefabs/Item/{0}", name);
    return pathDic.emplace(panelEnum, AdjustManager::Instance().GetPrefabPath(std::move(path)))
        .first->second;
}

}  // namespace dh
