#pragma once
// Template paths of the framework's panels, computed once per id.
#include <map>
#include <string>

#include "ui/UIPanelEnum.h"

namespace dh {

class UIPanelPath {
  public:
    // "Prefabs/PurchaseCandyBuyPanel/PurchaseCandyBuyPanel" for the candy panel,
    // "Prefabs/Item/<name>" for the others.
    static const std::string& Get(UIPanelEnum panelEnum);

  private:
    static inline std::map<UIPanelEnum, std::string> pathDic;
};

}  // namespace dh
