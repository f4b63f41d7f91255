// `deckhand run`: boots given content — a package tree, an update server and settings — into
// the first scene and runs frames until the scripts quit or a frame or time limit is reached.
// Headless, the loading screen is drawn in the terminal: the step text and a bar that follows
// the loading bar's fill amount.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/AudioOutputs.h"
#include "app/Boot.h"
#include "app/Command.h"
#include "boot/GameLaunch.h"
#include "boot/LuaManagerPVP.h"
#include "boot/LuaUpdater.h"  // before LuaManagerPVP.h, which needs the complete type
#include "core/GameUtility.h"
#include "core/Settings.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UiRenderer.h"
#include "ui/PanelSignals.h"

namespace dh::app {

namespace {

// Spaces that pad `text` to `columns` terminal columns (wide characters, such as the Chinese
// step texts, take two).
std::string Padding(const std::string& text, int columns) {
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        used += c >= 0xE0 ? 2 : 1;         // three- and four-byte sequences: CJK and wider
    }
    return std::string(static_cast<size_t>(std::max(1, columns - used)), ' ');
}

// The log in the terminal, on stdout beside the loading lines. An information record spread
// over several lines (a downloaded JSON body, say) is folded onto one line; warnings and
// errors keep their lines (tracebacks read better that way).
class TerminalLog {
  public:
    TerminalLog() : consoleWas_(engine::Log::ConsoleEnabled()) {
        engine::Log::SetConsoleEnabled(false);
        sink_ = engine::Log::AddSink([](const engine::LogRecord& r) {
            const std::string text =
                r.level == engine::LogLevel::Info ? Folded(r.message) : r.message;
            std::printf("[%s] %s\n", engine::LogLevelName(r.level), text.c_str());
            std::fflush(stdout);
        });
    }
    ~TerminalLog() {
        engine::Log::RemoveSink(sink_);
        engine::Log::SetConsoleEnabled(consoleWas_);
    }
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

  private:
    // Each line break with the indentation after it becomes one space; a final one goes.
    static std::string Folded(std::string_view message) {
        std::string out;
        for (size_t i = 0; i < message.size(); ++i) {
            if (message[i] != '\n' && message[i] != '\r') {
                out += message[i];
                continue;
            }
            while (i + 1 < message.size() &&
                   std::isspace(static_cast<unsigned char>(message[i + 1])))
                ++i;
            if (i + 1 < message.size()) out += ' ';
        }
        return out;
    }

    bool consoleWas_;
    int sink_;
};

// One terminal line per change of the loading screen: "  更新配置      [###.......]   6%".
class TerminalLoadingScreen {
  public:
    void Draw(const GameLaunch& launch) {
        if (!launch.loadText || !launch.sliderText || !launch.slider) return;
        const std::string step = launch.loadText->GetText();
        const std::string percent = launch.sliderText->GetText();
        if (step == step_ && percent == percent_) return;
        step_ = step;
        percent_ = percent;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(std::lround(launch.slider->FillAmount() * kWidth));
        std::printf("  %s%s [%s%s] %5s\n", step.c_str(), Padding(step, 16).c_str(),
                    std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                    percent.c_str());
        std::fflush(stdout);
    }

  private:
    std::string step_, percent_;
};

// Writes the UI as a PNG after the late update of frame `frame`, of the frame after the panel
// `screenshotPanel` was first shown, or of the last frame.
class Screenshot {
  public:
    Screenshot(engine::Engine& engine, const BootOptions& o)
        : path_(o.screenshot), panelName_(o.screenshotPanel) {
        if (path_.empty()) return;
        if (!panelName_.empty()) {
            WhenPanelShown(engine);
            return;
        }
        if (o.screenshotFrame < 0) return;
        const int64_t frame = o.screenshotFrame;
        engine.AddFrameHook(engine::FrameHook::AfterLateUpdate, [this, &engine, frame] {
            if (engine.GetTime().frameCount == frame) Capture();
        });
    }
    // After the run: the last frame, unless the chosen frame was written. False on failure
    // (also when the chosen panel was never shown).
    bool Finish() {
        if (path_.empty() || written_) return failed_.empty();
        if (!panelName_.empty()) {
            failed_ = "the panel " + panelName_ + " was never shown: no screenshot written";
            return false;
        }
        Capture();
        return failed_.empty();
    }
    const std::string& Failure() const { return failed_; }

  private:
    void WhenPanelShown(engine::Engine& engine) {
        std::optional<UIPanelEnum> panel;
        for (int32_t v = 0; v <= 2; ++v)
            if (panelName_ == UIPanelEnumName(static_cast<UIPanelEnum>(v)))
                panel = static_cast<UIPanelEnum>(v);
        if (!panel) {
            failed_ = "--screenshot-panel: no panel named " + panelName_;
            written_ = true;
            return;
        }
        SignalFactory::Create<PanelShowSignal>().AddListener(
            Handler<UIPanelEnum>([this, &engine, id = *panel](UIPanelEnum shown) {
                if (shown == id && shownAt_ < 0) shownAt_ = engine.GetTime().frameCount;
            }));
        engine.AddFrameHook(engine::FrameHook::AfterLateUpdate, [this, &engine] {
            if (!written_ && shownAt_ >= 0 && engine.GetTime().frameCount > shownAt_) Capture();
        });
    }

    void Capture() {
        written_ = true;
        if (!engine::UiRenderer::CaptureScreenshot(path_, failed_)) return;
        failed_.clear();
        std::printf("screenshot written to %s\n", path_.c_str());
        std::fflush(stdout);
    }

    std::string path_;
    std::string panelName_;
    int64_t shownAt_ = -1;
    bool written_ = false;
    std::string failed_;
};

}  // namespace

void AddScreenshotOptions(CLI::App& cli, BootOptions& o) {
    cli.add_option("--screenshot", o.screenshot, "write the UI of a frame as a PNG to this file");
    cli.add_option("--screenshot-frame", o.screenshotFrame,
                   "the frame of the screenshot (default: the last one)");
    cli.add_option("--screenshot-panel", o.screenshotPanel,
                   "take the screenshot in the frame after this framework panel was first shown "
                   "(PurchaseCandyBuyPanel, ShowMessageResize, ShowMessagePvPBuy)");
}

void AddScreenOptions(CLI::App& cli, BootOptions& o) {
    cli.add_option("--screen", o.screen, "the device screen in pixels: WxH (default 1080x1920)");
    cli.add_option(
        "--safe-area", o.safeArea,
        "the screen's safe area in pixels: X,Y,W,H from the bottom-left (default: all of it)");
}

namespace {

// The screen options on the device of the running engine; false after reporting a bad value.
bool ApplyScreenOptions(const BootOptions& o) {
    const std::pair<const char*, const std::string*> values[] = {{"screen", &o.screen},
                                                                 {"safe-area", &o.safeArea}};
    for (const auto& [name, value] : values) {
        std::string error;
        if (!value->empty() && !engine::Device::SetFromText(name, *value, error)) {
            std::fprintf(stderr, "deckhand: --%s: %s\n", name, error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int BootContent(const BootOptions& o) {
    Settings& settings = Settings::Instance();
    if (!o.serverUrl.empty())
        settings.Set("updateServerUrl",
                     o.serverUrl.ends_with("/") ? o.serverUrl : o.serverUrl + "/");
    if (!o.publicKey.empty()) settings.Set("catalogPublicKey", o.publicKey);
    if (settings.GetString("catalogPublicKey").empty()) {
        std::fprintf(
            stderr,
            "deckhand run: no catalog public key: pass --public-key or set catalogPublicKey\n");
        return 2;
    }
    // A headless run that cannot load its scripts must end, not repair forever.
    if (!settings.Get("luaRepairRounds").is_number_integer()) settings.Set("luaRepairRounds", 3);
    GameUtility::LoadSettings();

    const auto bootStart = std::chrono::steady_clock::now();
    TerminalLog terminalLog;
    engine::Engine engine;
    engine.SetTargetFrameRate(60);
    if (!o.dataDir.empty()) {  // the device belongs to the engine: configured once it exists
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        engine::Device::SetPersistentDataPath(o.dataDir);
    }
    if (!ApplyScreenOptions(o)) return 2;
    if (const std::string problem = engine::Device::PersistentDataProblem(); !problem.empty())
        std::fprintf(
            stderr,
            "deckhand run: the data folder cannot be written (%s): the device keeps the identifier "
            "it has, but nothing new is saved\n",
            problem.c_str());
    AudioOutputs audio;
    if (!audio.Open(o)) return 1;
    engine::ContentSystem::Instance().SetBuiltInRoot(o.package);
    GameLaunch::RegisterComponents();
    std::string error;
    if (!GameLaunch::LoadFirstScene(o.package, error)) {
        std::fprintf(stderr, "deckhand run: %s\n", error.c_str());
        return 1;
    }
    TerminalLoadingScreen screen;
    GameLaunch::onLoadingWritten = [&screen](const GameLaunch& launch) { screen.Draw(launch); };
    bool announced = false;
    bool scriptsMissing = false;
    double startedAt = 0;
    engine.AddFrameHook(engine::FrameHook::AfterLateUpdate, [&] {
        if (!announced && !scriptsMissing) {
            auto* lua = engine.FindObjectOfType<LuaManagerPVP>(true);
            if (!lua || !lua->HasGameStart()) return;
            if (!lua->LuaBundleError().empty()) {
                // The launch went on without scripts: the game would sit idle.
                scriptsMissing = true;
                std::fprintf(stderr, "deckhand run: the Lua bundle could not be loaded: %s\n",
                             lua->LuaBundleError().c_str());
                engine.Quit(1);
                return;
            }
            announced = true;
            startedAt = engine.GetTime().realtimeSinceStartup;
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - bootStart;
            std::printf("GameMain.Start() reached after %lld frames, %.2f s\n",
                        static_cast<long long>(engine.GetTime().frameCount), wall.count());
            std::fflush(stdout);
        }
        if (announced && o.afterStart >= 0 &&
            engine.GetTime().realtimeSinceStartup - startedAt >= o.afterStart)
            engine.Quit(0);
    });
    Screenshot screenshot(engine, o);
    engine::RunOptions run;
    run.maxFrames = o.frames;
    run.maxSeconds = o.seconds;
    run.fast = o.fast;
    const int code = engine.Run(run);
    GameLaunch::onLoadingWritten = nullptr;
    engine::Preferences::Save();  // a normal quit keeps what the game stored
    if (!screenshot.Finish()) {
        std::fprintf(stderr, "deckhand run: %s\n", screenshot.Failure().c_str());
        return 1;
    }
    if (scriptsMissing) return 1;
    if (!announced) {
        std::fprintf(stderr, "deckhand run: stopped before GameMain.Start()\n");
        return code != 0 ? code : 1;
    }
    return code;
}

namespace {

int RunRun(std::vector<std::string> args) {
    CLI::App cli{"Boot given content (package tree + update server) and run it", "deckhand run"};
    BootOptions o;
    std::string publicKeyFile;
    std::vector<std::string> overrides;
    cli.add_option("--package", o.package, "the package tree (built-in content root)")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--server", o.serverUrl,
                   "update server base URL (default: the updateServerUrl setting)");
    cli.add_option("--public-key", o.publicKey,
                   "catalog public key (hex); default: the catalogPublicKey setting");
    cli.add_option("--public-key-file", publicKeyFile, "file holding the catalog public key")
        ->check(CLI::ExistingFile);
    cli.add_option("--data", o.dataDir,
                   "persistent data folder (the device's content cache lives there)");
    cli.add_option("--frames", o.frames, "stop after this many frames");
    cli.add_option("--seconds", o.seconds, "stop after this many seconds");
    cli.add_option("--after-start", o.afterStart, "stop this many seconds after GameMain.Start()");
    cli.add_flag("--fast", o.fast, "step frames as fast as possible instead of pacing real time");
    AddScreenOptions(cli, o);
    cli.add_option("--set", overrides, "override a setting: key=value");
    AddAudioOptions(cli, o);
    AddScreenshotOptions(cli, o);
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    for (const auto& a : overrides) {
        std::string error;
        if (!Settings::Instance().ApplyOverride(a, error)) {
            std::fprintf(stderr, "deckhand run: %s\n", error.c_str());
            return 2;
        }
    }
    if (!publicKeyFile.empty()) std::ifstream(publicKeyFile) >> o.publicKey;
    return BootContent(o);
}

const CommandRegistration registration{
    {"run", "boot given content: deckhand run --package DIR [--server URL] [--public-key HEX]",
     RunRun}};

}  // namespace
}  // namespace dh::app
