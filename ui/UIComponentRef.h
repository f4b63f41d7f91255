#pragma once
// What a UI template tells the scripts about itself: the layer it declares, whether it has a
// controller, model and view, its base class, and the named parts the scripts bind to.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace dh {

// The layers of the scene's UI root (objects of these names).
enum class UILayers_TYPE : int32_t {
    SceneLayer = 0,
    BackgroudLayer = 1,
    NormalLayer = 2,
    InfoLayer = 3,
    TipLayer = 4,
    TopLayer = 5
};

struct ItemInfo {
    engine::Ref<engine::GameObject> gameObject;
    std::string fieldName;
    std::string typeName;
    std::string param;
};

struct UIComponentBind {
    std::string type;
    std::string luaType;
    int32_t priority = 0;
};

// A shared settings asset: which component types bind as which script types.
struct UIComponentBindConfig {
    std::vector<UIComponentBind> bindList;
};

class UIComponentRef : public engine::Component {
  public:
    std::string newUIStr, newFileStr, newWarpItemStr;
    bool isCrtl = true, isModel = true, isView = true;
    bool isItem = false, isPC = false;
    std::string baseClass;
    UILayers_TYPE mLayerType = UILayers_TYPE::SceneLayer;
    engine::Ref<engine::GameObject> root;
    std::vector<ItemInfo> itemInfoList;
    const UIComponentBindConfig* config = nullptr;

  protected:
    void OnDestroy() override {
        root.Reset();
        itemInfoList.clear();
    }
};

}  // namespace dh
