#include "ui/UIPanelPath.h"

#include <fmt/format.h>

namespace dh {

const std::string& UIPanelPath::Get(UIPanelEnum panelEnum) {
    if (auto it = pathDic.find(panelEnum); it != pathDic.end()) return it->second;
    const std::string name = UIPanelEnumName(panelEnum);
    std::string path = panelEnum == UIPanelEnum::PurchaseCandyBuyPanel
                           ? fmt::format("Prefabs/{0}/{1}", name, name)
                           : fmt::format("Prefabs/Item/{0}", name);
    return pathDic.emplace(panelEnum, GetPrefabPath(std::move(path))).first->second;
}

std::string UIPanelPath::GetPrefabPath(std::string path) {
    if (!path.ends_with("_PC")) return path;
    for (size_t at = path.find("_PC"); at != std::string::npos; at = path.find("_PC", at))
        path.erase(at, 3);
    return path;
}

}  // namespace dh
