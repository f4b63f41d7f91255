/*
 * Holds what the game asks about its device: platform, screen, language, folders, arguments and
 * identifiers. The values live in one DeviceState per engine, guarded by its mutex; several are
 * worked out from the environment at the first read and then kept, unless a setter supplied them
 * earlier. SetFromText turns textual settings into calls of those same setters. The device
 * identifier is the involved case: it belongs to the persistent data folder and is mirrored
 * between a file there and the preferences, so loading it runs outside the lock.
 */
#include "engine/platform/Device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/platform/Preferences.h"

namespace dh::engine {
namespace fs = std::filesystem;

namespace {

constexpr int32_t kDefaultWidth = 1080;
constexpr int32_t kDefaultHeight = 1920;
constexpr const char* kDeviceIdFile = "device_id";

// An empty optional means that nothing was set or worked out yet. The readers fill most of them on
// demand, but an empty safeArea stays empty and stands for the whole screen.
struct DeviceState {
    std::mutex mutex;
    RuntimePlatform platform = RuntimePlatform::Android;
    bool editor = false;
    std::optional<std::string> deviceId;  // set explicitly or loaded for `deviceIdFolder`
    std::string deviceIdFolder;           // folder the loaded identifier came from
    // Once true it stays true for this engine, and deviceId then holds a value regardless of the
    // folder.
    bool deviceIdOverridden = false;
    int32_t width = kDefaultWidth;
    int32_t height = kDefaultHeight;
    std::optional<ScreenRect> safeArea;
    std::optional<engine::SystemLanguage> language;
    std::optional<std::string> persistentPath;
    std::optional<std::string> dataPath;
    std::optional<std::vector<std::string>> arguments;
    std::string packageIdentifier = "com.deckhand.game";
};

// One per engine: a new engine starts on the defaults.
DeviceState& State() {
    return Services::Current().Get<DeviceState>();
}

// The position is the enumerator's numeric value: RuntimePlatformName indexes with it and
// ParseRuntimePlatform casts the index back, so the order must follow the enum.
constexpr std::array<const char*, 6> kPlatformNames = {
    "Android", "IPhonePlayer", "WebGLPlayer", "WindowsPlayer", "LinuxPlayer", "OSXPlayer"};

// Indexed by the enumerator's value too, which is also the number ParseSystemLanguage accepts:
// "English" is 10, "Unknown" 42 and "Hindi" 43. Sorting the list or moving "Hindi" before
// "Unknown" would change what stored numbers mean.
constexpr std::array<const char*, 44> kLanguageNames = {"Afrikaans",
                                                        "Arabic",
                                                        "Basque",
                                                        "Belarusian",
                                                        "Bulgarian",
                                                        "Catalan",
                                                        "Chinese",
                                                        "Czech",
                                                        "Danish",
                                                        "Dutch",
                                                        "English",
                                                        "Estonian",
                                                        "Faroese",
                                                        "Finnish",
                                                        "French",
                                                        "German",
                                                        "Greek",
                                                        "Hebrew",
                                                        "Hungarian",
                                                        "Icelandic",
                                                        "Indonesian",
                                                        "Italian",
                                                        "Japanese",
                                                        "Korean",
                                                        "Latvian",
                                                        "Lithuanian",
                                                        "Norwegian",
                                                        "Polish",
                                                        "Portuguese",
                                                        "Romanian",
                                                        "Russian",
                                                        "SerboCroatian",
                                                        "Slovak",
                                                        "Slovenian",
                                                        "Spanish",
                                                        "Swedish",
                                                        "Thai",
                                                        "Turkish",
                                                        "Ukrainian",
                                                        "Vietnamese",
                                                        "ChineseSimplified",
                                                        "ChineseTraditional",
                                                        "Unknown",
                                                        "Hindi"};

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Takes the first base folder that is available: XDG_DATA_HOME, then the usual place under HOME,
// then the temporary folder. A variable set to the empty string counts as unset. Nothing is
// created here; EnsurePersistentPath does that.
std::string DefaultPersistentPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "deckhand").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "deckhand").string();
    return (fs::temp_directory_path() / "deckhand").string();
}

// The folder of the running executable, found through its /proc link; when the link cannot be
// read, the working directory, or an empty string if that fails as well.
std::string DefaultDataPath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
    return fs::current_path(ec).string();
}

// The kernel ends each argument with a NUL byte, so reading "lines" up to NUL yields one argument
// each, with spaces and empty arguments preserved. The program name comes first. The list is empty
// when the file cannot be opened.
std::vector<std::string> DefaultArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

// The first variable that is not empty decides, even when its language is not recognised:
// LC_ALL=xx with LANG=fr_FR gives Unknown, not French.
engine::SystemLanguage LanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        auto language = LanguageFromLocale(value);
        const std::string lower = Lower(value);
        // "C" and "POSIX" name no language, so LanguageFromLocale reports Unknown for them; they
        // are taken as English, as is "C.UTF-8".
        if (language == engine::SystemLanguage::Unknown &&
            (lower == "c" || lower == "posix" || lower.rfind("c.", 0) == 0))
            return engine::SystemLanguage::English;
        return language;
    }
    return engine::SystemLanguage::English;
}

// Exactly the form NewDeviceId makes: 32 lower-case hex digits, so upper-case digits are refused.
// Identifiers given to SetDeviceUniqueIdentifier do not pass through this test.
bool IsDeviceId(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string NewDeviceId() {
    std::random_device random;
    std::string id;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {  // 128 random bits
        uint32_t word = random();
        // Lowest four bits first: each 32-bit word gives 8 digits, and four words give the 32 that
        // IsDeviceId expects. A word ending in 0x1f starts with "f1".
        for (int nibble = 0; nibble < 8; ++nibble, word >>= 4) id.push_back(kHex[word & 0xF]);
    }
    return id;
}

// Writes the identifier beside the file and renames it into place, so that a crash never
// leaves half an identifier. False (logged) when the folder cannot be written.
bool WriteDeviceIdFile(const fs::path& file, const std::string& id) {
    // In the same folder, so that the rename stays within one file system and replaces the old
    // file in one step.
    const fs::path staging = file.string() + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(staging, std::ios::trunc);
        out << id << '\n';
        // Closed before the test because buffered text may reach the disk only now; a full disk
        // would otherwise go unnoticed and the rename would install a truncated file.
        out.close();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(staging, file, ec);
    if (!ec) return true;
    // The message is built before the removal, which reuses and overwrites ec.
    Log::Warning("Device: cannot keep the device identifier in " + file.string() + ": " +
                 ec.message());
    fs::remove(staging, ec);
    return false;
}

// Moves a damaged identifier file aside (device_id.damaged, .damaged-2, ...) so that nothing
// that was in it is lost.
void SetDamagedFileAside(const fs::path& file) {
    fs::path aside = file.string() + ".damaged";
    std::error_code ec;
    // Tries names until one is free, so an earlier damaged file is not overwritten. An error from
    // exists returns false and ends the loop as well; the rename then reports the trouble.
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = file.string() + ".damaged-" + std::to_string(n);
    fs::rename(file, aside, ec);
    if (ec)
        Log::Warning("Device: cannot move the damaged " + file.string() +
                     " aside: " + ec.message());
    else
        Log::Warning("Device: the damaged device identifier file was moved to " + aside.string());
}

// Missing and Damaged both lead to a rewrite, but only Damaged has content to set aside first.
enum class IdFile { Valid, Missing, Damaged };

// Looks at the first line only and sets the id just for Valid. A file that exists but cannot be
// opened, is empty or has a carriage return before the line end counts as Damaged.
IdFile ReadDeviceIdFile(const fs::path& file, std::string& id) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return IdFile::Missing;
    std::ifstream in(file);
    std::string text;
    if (in && std::getline(in, text) && IsDeviceId(text)) {
        id = text;
        return IdFile::Valid;
    }
    return IdFile::Damaged;
}

// The identifier of the device whose data is in `folder`. It is kept in two places, the
// "device_id" file and the preferences: a missing or damaged file is restored from the
// preferences (a damaged one moved aside first), so the player keeps the account; only when
// neither holds one is a new identifier made.
std::string LoadOrCreateDeviceId(const std::string& folder) {
    // Three sources in order: a valid file, the copy in the preferences, a new identifier.
    // Whatever wins is then written to the places that lack it, so the two agree again if the
    // writes succeed.
    const fs::path file = fs::path(folder) / kDeviceIdFile;
    std::string fromFile;
    const IdFile state = ReadDeviceIdFile(file, fromFile);
    // The preferences hold this device's copy only when they are this folder's store (a run
    // may point the device at another folder after the store was opened).
    const bool sameStore = fs::path(Preferences::FilePath()).parent_path() == fs::path(folder);
    const std::string kept = sameStore ? Preferences::GetString(Device::kDeviceIdPreference) : "";
    // The file wins over a differing copy in the preferences. The copy is checked with IsDeviceId
    // as well, so a damaged preference leads to a new identifier rather than being spread to the
    // file.
    std::string id = state == IdFile::Valid ? fromFile : IsDeviceId(kept) ? kept : NewDeviceId();
    if (state != IdFile::Valid) {
        // Must come before the write below, whose rename would replace the damaged file and lose
        // its content.
        if (state == IdFile::Damaged) SetDamagedFileAside(file);
        if (IsDeviceId(kept))
            Log::Warning("Device: the device identifier file " + file.string() +
                         (state == IdFile::Damaged ? " was damaged" : " was missing") +
                         "; restored from the preferences");
        // A failed write is logged there and the identifier is still returned, so the run goes on
        // with it.
        WriteDeviceIdFile(file, id);
    }
    // Also reached with a valid file: this is how a file without a copy gets one. Equal values
    // skip the save, so a normal start writes nothing.
    if (sameStore && kept != id) {
        Preferences::SetString(Device::kDeviceIdPreference, id);
        Preferences::Save();
    }
    return id;
}

// The caller holds the state's mutex. The folder is created at each call, so one deleted during
// the run comes back. A failure is only logged and the path returned anyway; PersistentDataProblem
// is the way to learn whether it can be written.
std::string EnsurePersistentPath(DeviceState& s) {
    if (!s.persistentPath) s.persistentPath = DefaultPersistentPath();
    std::error_code ec;
    fs::create_directories(*s.persistentPath, ec);
    if (ec)
        Log::Warning("Device: cannot create the persistent data folder " + *s.persistentPath +
                     ": " + ec.message());
    return *s.persistentPath;
}

}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
    return kPlatformNames[static_cast<size_t>(platform)];
}

// Ignores case: "android" and "ANDROID" both give Android. The enumerator is the index of the
// matching name.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name) {
    const std::string lower = Lower(name);
    for (size_t i = 0; i < kPlatformNames.size(); ++i)
        if (Lower(kPlatformNames[i]) == lower) return static_cast<RuntimePlatform>(i);
    return std::nullopt;
}

const char* SystemLanguageName(engine::SystemLanguage language) {
    const auto index = static_cast<size_t>(language);
    // A negative value becomes a huge size_t, so this one comparison covers both ends.
    return index < kLanguageNames.size() ? kLanguageNames[index] : "Unknown";
}

// Accepts a number or a name in any case. A number must fill the whole text and be within the
// table: "10" is English, "44" and "-1" give nothing. "10x" is not a number, is then tried as a
// name and fails there.
std::optional<engine::SystemLanguage> ParseSystemLanguage(std::string_view text) {
    int32_t number = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size()) {
        if (number < 0 || number >= static_cast<int32_t>(kLanguageNames.size()))
            return std::nullopt;
        return static_cast<engine::SystemLanguage>(number);
    }
    const std::string lower = Lower(text);
    for (size_t i = 0; i < kLanguageNames.size(); ++i)
        if (Lower(kLanguageNames[i]) == lower) return static_cast<engine::SystemLanguage>(i);
    return std::nullopt;
}

engine::SystemLanguage LanguageFromLocale(std::string_view locale) {
    using L = engine::SystemLanguage;
    // Drops the encoding and the modifier, then splits at the first underscore or hyphen:
    // "zh_TW.UTF-8" becomes "zh_tw", with code "zh" and region "tw", hence ChineseTraditional.
    const std::string lower = Lower(locale.substr(0, locale.find_first_of(".@")));
    const std::string code = lower.substr(0, lower.find_first_of("_-"));
    const std::string region = code.size() < lower.size() ? lower.substr(code.size() + 1) : "";
    // Chinese is the one language where the region matters; without a known region or script it
    // stays plain Chinese. For the others the region is ignored, so "pt_BR" and "pt_PT" are both
    // Portuguese.
    if (code == "zh") {
        if (region == "cn" || region == "sg" || region == "hans") return L::ChineseSimplified;
        if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
            return L::ChineseTraditional;
        return L::Chinese;
    }
    // Several codes may share a language: "iw" and "in" are the older codes for Hebrew and
    // Indonesian, and "nb", "nn" and "no" are all Norwegian.
    static const std::pair<const char*, L> kCodes[] = {
        {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},
        {"be", L::Belarusian},    {"bg", L::Bulgarian},     {"ca", L::Catalan},
        {"cs", L::Czech},         {"da", L::Danish},        {"nl", L::Dutch},
        {"en", L::English},       {"et", L::Estonian},      {"fo", L::Faroese},
        {"fi", L::Finnish},       {"fr", L::French},        {"de", L::German},
        {"el", L::Greek},         {"he", L::Hebrew},        {"iw", L::Hebrew},
        {"hu", L::Hungarian},     {"is", L::Icelandic},     {"id", L::Indonesian},
        {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
        {"ko", L::Korean},        {"lv", L::Latvian},       {"lt", L::Lithuanian},
        {"nb", L::Norwegian},     {"nn", L::Norwegian},     {"no", L::Norwegian},
        {"pl", L::Polish},        {"pt", L::Portuguese},    {"ro", L::Romanian},
        {"ru", L::Russian},       {"sh", L::SerboCroatian}, {"sr", L::SerboCroatian},
        {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sk", L::Slovak},
        {"sl", L::Slovenian},     {"es", L::Spanish},       {"sv", L::Swedish},
        {"th", L::Thai},          {"tr", L::Turkish},       {"uk", L::Ukrainian},
        {"vi", L::Vietnamese},    {"hi", L::Hindi},
    };
    for (const auto& [name, language] : kCodes)
        if (code == name) return language;
    return L::Unknown;
}

RuntimePlatform Device::Platform() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.platform;
}

void Device::SetPlatform(RuntimePlatform platform) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.platform = platform;
}

bool Device::IsEditor() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.editor;
}

void Device::SetIsEditor(bool editor) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.editor = editor;
}

// An identifier set explicitly is returned at once, without touching the disk. Otherwise the one
// loaded for the current persistent folder is used, and the first call for a folder loads or
// creates it.
std::string Device::DeviceUniqueIdentifier() {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    if (s.deviceIdOverridden) return *s.deviceId;
    const std::string folder = EnsurePersistentPath(s);
    // The identifier belongs to its folder: after SetPersistentDataPath names another one, the
    // next call loads that folder's identifier instead.
    if (s.deviceId && s.deviceIdFolder == folder) return *s.deviceId;
    // Loading reads the preferences, which ask the device for its folder: not under the lock.
    lock.unlock();
    std::string id = LoadOrCreateDeviceId(folder);
    lock.lock();
    // Checked again because SetDeviceUniqueIdentifier may have run while the lock was released;
    // its value must not be replaced by the loaded one.
    if (!s.deviceIdOverridden) {
        s.deviceId = std::move(id);
        s.deviceIdFolder = folder;
    }
    return *s.deviceId;
}

// Tests by really writing a small file, which also reveals a full disk or a read-only mount.
// Returns an empty string when the write succeeded, otherwise a text for the user.
std::string Device::PersistentDataProblem() {
    const fs::path probe = fs::path(PersistentDataPath()) / ".write-probe";
    std::error_code ec;
    {
        std::ofstream out(probe, std::ios::trunc);
        out << "probe\n";
        out.close();
        if (out) {
            fs::remove(probe, ec);
            return "";
        }
    }
    // Clears away what a partly failed write may have left; the outcome does not matter, as the
    // problem is already known.
    fs::remove(probe, ec);
    return "cannot write in " + PersistentDataPath();
}

// Holds for this engine only: neither the identifier file nor the preferences are changed.
void Device::SetDeviceUniqueIdentifier(std::string id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.deviceId = std::move(id);
    s.deviceIdOverridden = true;
}

int32_t Device::ScreenWidth() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.width;
}

int32_t Device::ScreenHeight() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.height;
}

void Device::SetScreenSize(int32_t width, int32_t height) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Sizes below 1 are raised to 1, so readers may divide by the width or height: (0, -5) is
    // stored as 1 x 1.
    s.width = std::max<int32_t>(width, 1);
    s.height = std::max<int32_t>(height, 1);
}

ScreenRect Device::SafeArea() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.safeArea) return *s.safeArea;
    // Worked out at each call and not stored, so it follows later SetScreenSize calls; with the
    // defaults it is {0, 0, 1080, 1920}. A rectangle from SetSafeArea is not adjusted when the
    // screen size changes.
    return ScreenRect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Device::SetSafeArea(ScreenRect area) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.safeArea = area;
}

engine::SystemLanguage Device::SystemLanguage() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The environment is consulted once; changing its variables later has no effect on this
    // engine.
    if (!s.language) s.language = LanguageFromEnvironment();
    return *s.language;
}

void Device::SetSystemLanguage(engine::SystemLanguage language) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.language = language;
}

std::string Device::PersistentDataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Reading the path also creates the folder, so a caller can go on to make files in it.
    return EnsurePersistentPath(s);
}

// Only records the path; the folder is created at the next read.
void Device::SetPersistentDataPath(std::string path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.persistentPath = std::move(path);
}

std::string Device::DataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.dataPath) s.dataPath = DefaultDataPath();
    return *s.dataPath;
}

void Device::SetDataPath(std::string path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataPath = std::move(path);
}

// Read from the process at the first call unless SetProgramArguments came earlier. The reference
// is to the state's own list, so it shows what a later SetProgramArguments stores and must not
// outlive the engine.
const std::vector<std::string>& Device::ProgramArguments() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.arguments) s.arguments = DefaultArguments();
    return *s.arguments;
}

void Device::SetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A null entry becomes an empty argument, since a std::string cannot be built from a null
    // pointer; the positions of the others are kept.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetProgramArguments(std::move(args));
}

void Device::SetProgramArguments(std::vector<std::string> arguments) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.arguments = std::move(arguments);
}

std::string Device::PackageIdentifier() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.packageIdentifier;
}

void Device::SetPackageIdentifier(std::string identifier) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.packageIdentifier = std::move(identifier);
}

namespace {

// Numbers of `text` separated by `separator`; empty when any piece is not a number.
std::vector<float> ParseNumbers(std::string_view text, char separator) {
    std::vector<float> numbers;
    while (true) {
        // find returns npos for the last piece; limiting it to the text's size makes that piece
        // run to the end and lets the test below finish the loop.
        const size_t end = std::min(text.find(separator), text.size());
        float value = 0;
        const std::string_view piece = text.substr(0, end);
        auto [stop, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || ec != std::errc() || stop != piece.data() + piece.size()) return {};
        numbers.push_back(value);
        if (end == text.size()) return numbers;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

// Applies one textual setting through the matching setter. The value is checked before the setter
// is called, so a false result leaves the device unchanged and error describes the problem.
bool Device::SetFromText(std::string_view name, std::string_view value, std::string& error) {
    const auto bad = [&](const char* expected) {
        error = "device " + std::string(name) + ": expected " + expected + ", got \"" +
                std::string(value) + "\"";
        return false;
    };
    if (name == "platform") {
        auto platform = ParseRuntimePlatform(value);
        if (!platform)
            return bad(
                "Android, IPhonePlayer, WebGLPlayer, WindowsPlayer, LinuxPlayer or OSXPlayer");
        SetPlatform(*platform);
    } else if (name == "editor") {
        if (value != "true" && value != "false") return bad("true or false");
        SetIsEditor(value == "true");
    } else if (name == "device-id") {
        if (value.empty()) return bad("an identifier");
        SetDeviceUniqueIdentifier(std::string(value));
    } else if (name == "screen") {
        auto size = ParseNumbers(value, 'x');
        // ParseNumbers yields floats, so comparing with the truncated value refuses fractions:
        // "1080.5x1920" fails, as do "0x1920" and a lone "1080". An unparsable text arrives as an
        // empty list and fails the count.
        if (size.size() != 2 || size[0] < 1 || size[1] < 1 || size[0] > 65535 || size[1] > 65535 ||
            size[0] != static_cast<int32_t>(size[0]) || size[1] != static_cast<int32_t>(size[1]))
            return bad("WIDTHxHEIGHT");
        SetScreenSize(static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]));
    } else if (name == "safe-area") {
        auto area = ParseNumbers(value, ',');
        if (area.size() != 4) return bad("X,Y,WIDTH,HEIGHT");
        SetSafeArea({area[0], area[1], area[2], area[3]});
    } else if (name == "language") {
        // Takes the same names and numbers as ParseSystemLanguage, not locale codes: "French" or
        // "14" works, "fr" does not.
        auto language = ParseSystemLanguage(value);
        if (!language) return bad("a language name or number");
        SetSystemLanguage(*language);
    } else if (name == "persistent-data-path" || name == "data-path" || name == "package") {
        // These three take free text, so being empty is the only thing refused; whether a folder
        // exists is not checked here.
        if (value.empty()) return bad("a value");
        if (name == "persistent-data-path")
            SetPersistentDataPath(std::string(value));
        else if (name == "data-path")
            SetDataPath(std::string(value));
        else
            SetPackageIdentifier(std::string(value));
    } else {
        // An unknown name is an error rather than being skipped, so a mistyped setting does not
        // pass silently.
        error = "unknown device setting \"" + std::string(name) + "\"";
        return false;
    }
    return true;
}

}  // namespace dh::engine
