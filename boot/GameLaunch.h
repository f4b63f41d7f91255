#pragma once
// The boot component: sits in the first scene with the loading screen, configures the crash
// reporter, runs the launch routine StartPVP (manifest, SDK, content update, Lua bundle,
// tables, the whole bundle, audio, then the scripts), and afterwards ticks the delayed tasks
// and turns focus and pause changes into ApplicationPauseSignal.
#include <functional>
#include <string>
#include <string_view>

#include "content/ILaunchScreen.h"
#include "core/Handler.h"
#include "core/Signal.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace dh {

class GameLaunch : public engine::Component, public ILaunchScreen {
  public:
    // The scene-data key of the revision hash.
    static constexpr const char* kRevisionKey = "RevisionHash";

    engine::Ref<engine::Image> slider;
    engine::Ref<engine::Text> sliderText;
    engine::Ref<engine::Text> loadText;
    bool isInit = false;
    bool bInBack = false;

    static GameLaunch* Instance() { return instance_.Get(); }
    // Raised when the application regains focus after having lost it. Adding and removing
    // handlers is lock-free.
    static inline detail::HandlerList<Handler<>> OnUpdateUserData;

    // Called after every write to the loading screen, so a display outside the engine (the
    // terminal of `deckhand run`) sees each step, even one replaced later in the same frame.
    static inline std::function<void(const GameLaunch&)> onLoadingWritten;

    void SetLoading(std::string_view des, float curIndex);
    void WriteLoading(std::string_view step, std::string_view percent, float fill) override;

    // Registers GameLaunch, GlobalSettings and the UI widgets with the template registry.
    static void RegisterComponents();
    // Loads the package's first scene ("<packageRoot>/FirstScene.json", an object template with
    // this component and its loading screen) as the scene "Launch". Null with `error` set when
    // the template is missing or broken or holds no GameLaunch. The components must be registered
    // (RegisterComponents).
    static GameLaunch* LoadFirstScene(const std::string& packageRoot, std::string& error);
    // Template fields: "slider", "sliderText" and "loadText" name objects in the template.
    static bool ReadFields(engine::Component& component, const nlohmann::json& fields,
                           const engine::ReferenceResolver& resolve, std::string& error);

  protected:
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focusStatus) override;
    void OnApplicationPause(bool isPause) override;
    void OnDestroy() override;

  private:
    // The upload endpoint, application id and build stamps; installs the reporter and sends
    // the reports of earlier runs.
    static void ConfigureCrashReporter();
    engine::Routine StartPVP();

    static inline engine::Ref<GameLaunch> instance_;
};

}  // namespace dh
