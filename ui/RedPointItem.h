#pragma once
// A badge: shows its object while the red-point count at its path is above 0, hides it at 0.
// Follows every flush that recomputes its node.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/RedPointControl.h"

namespace dh {

class RedPointItem : public engine::Component {
  public:
    const std::string& Path() const { return path; }
    // Binds the badge to `nodePath` and shows or hides it at once.
    void UpdatePath(const std::string& nodePath);
    void OnRedPointChange(std::string nodePath, int32_t count);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Subscribe();

    std::string path;
    engine::Ref<engine::GameObject> goCache;
    bool subscribed_ = false;
};

}  // namespace dh
