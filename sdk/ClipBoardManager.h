#pragma once
// The clipboard through the Java utility com.brindle.utils.ClipboardTools and the current
// activity (the engine's player activity), both made on first use and reused.
#include <memory>
#include <string>

#include "engine/core/Services.h"
#include "engine/platform/JavaInterop.h"

namespace dh {

class ClipBoardManager {
  public:
    static inline const std::string ToolsClass = "com.brindle.utils.ClipboardTools";
    static inline const std::string PlayerClass = "com.unity3d.player.UnityPlayer";

    static ClipBoardManager& Instance();
    void CopyToClipboard(const std::string& contentStr);
    // The clipboard's text; the empty text when absent or unavailable.
    std::string GetClipboard();

  private:
    friend class engine::Services;
    ClipBoardManager() = default;
    bool Ready();

    engine::JavaValue activity_;
    std::shared_ptr<engine::JavaObject> tools_;
};

}  // namespace dh
