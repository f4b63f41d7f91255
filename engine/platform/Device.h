#pragma once
// The device the game believes it runs on: platform, identifier, screen, language and folders.
// Every value has a desktop default and can be set by tests and the command line. The values
// belong to the current engine (one of its services): a new engine starts on the defaults, so
// configure the device after the engine exists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dh::engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WebGLPlayer,
    WindowsPlayer,
    LinuxPlayer,
    OSXPlayer
};

// "Android", "IPhonePlayer", ...; parsing is case-insensitive.
const char* RuntimePlatformName(RuntimePlatform platform);
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

// The engine's language codes; the numbers are stable and scripts compare them.
enum class SystemLanguage : int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
    Hindi = 43
};

// "Chinese", "English", ...; parsing takes a name (case-insensitive) or the number.
const char* SystemLanguageName(engine::SystemLanguage language);
std::optional<engine::SystemLanguage> ParseSystemLanguage(std::string_view text);

// The language of a POSIX locale name such as "zh_CN.UTF-8", "pt_BR" or "en"; Unknown when
// the name is empty, "C"/"POSIX" or not recognised.
engine::SystemLanguage LanguageFromLocale(std::string_view locale);

// A rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

class Device {
  public:
    // Android unless set: the platform this system is built for.
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool IsEditor();
    static void SetIsEditor(bool editor);

    // Generated on first use and kept in two places under the persistent data folder: the
    // "device_id" file and the preferences (kDeviceIdPreference). Either restores the other,
    // so the same folder always yields the same identifier. 32 lower-case hex digits.
    static std::string DeviceUniqueIdentifier();
    static constexpr const char* kDeviceIdPreference = "Device.UniqueIdentifier";
    // Replaces the identifier for this run (not persisted).
    static void SetDeviceUniqueIdentifier(std::string id);

    // 1080 x 1920 (portrait phone) unless set. Setting the size resets the safe area to the
    // full screen unless a safe area was set explicitly.
    static int32_t ScreenWidth();
    static int32_t ScreenHeight();
    static void SetScreenSize(int32_t width, int32_t height);
    static ScreenRect SafeArea();
    static void SetSafeArea(ScreenRect area);

    // From LC_ALL / LC_MESSAGES / LANG unless set; English when the environment names none.
    static engine::SystemLanguage SystemLanguage();
    static void SetSystemLanguage(engine::SystemLanguage language);

    // Writable per-user folder: $XDG_DATA_HOME/deckhand, else ~/.local/share/deckhand.
    // Created on first use.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Empty when files can be written in the persistent data folder; else why not.
    static std::string PersistentDataProblem();
    // Read-only game data: the folder of the running executable unless set.
    static std::string DataPath();
    static void SetDataPath(std::string path);

    // The command line the program was started with (argv[0] first); used to restart it.
    static const std::vector<std::string>& ProgramArguments();
    static void SetProgramArguments(int argc, const char* const* argv);
    static void SetProgramArguments(std::vector<std::string> arguments);

    // The application's package name ("com.deckhand.game" unless set).
    static std::string PackageIdentifier();
    static void SetPackageIdentifier(std::string identifier);

    // Sets one value from text, for command-line options such as `--device screen=1920x1080`.
    // Names: platform, editor (true/false), device-id, screen (WxH), safe-area (x,y,w,h),
    // language (name or number), persistent-data-path, data-path, package. False with `error`
    // set for an unknown name or a bad value; nothing changes then.
    static bool SetFromText(std::string_view name, std::string_view value, std::string& error);
};

}  // namespace dh::engine
