#pragma once
// A per-template list of screen-adaptation rules, run once when the object is created: each
// entry names targets and how to resize, move and rescale them on one class of screen (custom
// rules), or by the framework's full-screen offsets (default rules, full screens only).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/AdjustManager.h"

namespace dh {

enum class AdjustNodeType : int32_t {
    NodeBg = 0,
    NodeContentBg = 1,
    NodeTop = 2,
    NodeContent = 3,
    NodeBottom = 4,
    NodeBottomBg = 5
};
enum class AdjustUIType : int32_t { FullScreen = 0, HalfFullScreen = 1, MiddleFullScreen = 2 };
// A: width and height together (absolute sizing only).
enum class AxisType : int32_t { X = 0, Y = 1, Z = 2, A = 3 };

struct AdjustStreth {
    bool isRelative = false;
    AxisType axisType = AxisType::X;
    glm::vec2 anchorPivot{0};
    float strethLength = 0;
    glm::vec2 size{0};
};

struct AdjustSizeCom {
    bool enable = false;
    bool isUseDefault = false;
    std::vector<AdjustStreth> strethInfoList;
};

struct AdjustPositionCom {
    bool enable = false;
    bool isUseDefault = false;
    bool isRelative = false;
    glm::vec2 customPostion{0};
};

struct AdjustScaleCom {
    bool enable = false;
    bool isUseDefault = false;
    glm::vec3 customScale{0};
};

struct AdjustCommponent {
    AdjustNodeType NodeType = AdjustNodeType::NodeBg;
    ScreenType screenType = ScreenType::NormalScreen;
    // Missing (not just empty): the entry is skipped.
    std::optional<std::vector<engine::Ref<engine::GameObject>>> Targets;
    AdjustSizeCom SizeCom;
    AdjustPositionCom postionCom;
    AdjustScaleCom scaleCom;
};

class AdjustFullScreenCommon : public engine::Component {
  public:
    dh::AdjustUIType AdjustUIType = dh::AdjustUIType::HalfFullScreen;
    glm::vec3 DefaultPositionOffset_FullScreen{0};
    glm::vec3 DefaultPosOffsetBottom_FullScreen{0};
    std::vector<AdjustCommponent> AdjustComs;

    void ScreenOperate();
    void AdjustByComs();
    void AdjustSize(const AdjustCommponent& entry);
    void AdjustPosition(const AdjustCommponent& entry);
    void AdjustScale(const AdjustCommponent& entry);
    void AdjustScaleCustom(const AdjustScaleCom& scaleCom, engine::GameObject& target,
                           ScreenType type);
    void AdjustStepFullScreen() { AdjustManager::Instance().IsFullScreen(); }

  protected:
    void Awake() override { ScreenOperate(); }

  private:
    bool DefaultApplies(const AdjustCommponent& entry) const;
    void DefaultSize(const AdjustCommponent& entry, engine::GameObject& target);
    void DefaultPosition(const AdjustCommponent& entry, engine::GameObject& target);
};

}  // namespace dh
