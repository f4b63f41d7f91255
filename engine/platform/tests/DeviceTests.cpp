/*
 * Checks the device settings, the parsing of platform, language and command-line values, and how
 * the device identifier survives damage to its storage. Most tests run on a fixture engine with a
 * private data folder, where RestartEngine() plays the part of a new program start: the files
 * stay, while the device begins anew. The identifier is kept both in the file device_id and in the
 * preferences, so the tests spoil one copy, restart, and expect the other to repair it. Tests that
 * depend on environment variables set them before the device is first asked for the value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"

using dh::engine::Device;
using dh::engine::LogLevel;
using dh::engine::Preferences;
using dh::engine::RuntimePlatform;
using dh::engine::ScreenRect;
using dh::engine::SystemLanguage;
namespace fs = std::filesystem;

namespace {

// A fresh engine (so a fresh device) on a private persistent folder per test.
using DeviceTest = dh::test::EngineFixture;

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // A null value removes the variable. The old value is copied into a string first, because the
    // pointer from getenv may become invalid once setenv or unsetenv runs.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects in one scope are undone in reverse order, so nested changes to the same variable
    // also end at the value found first.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set, which differs from being set to an empty string: the
    // destructor then removes it.
    std::optional<std::string> old_;
};

TEST_F(DeviceTest, DefaultsToTheEmulatedAndroidPlatform) {
    EXPECT_EQ(Device::Platform(), RuntimePlatform::Android);
    EXPECT_FALSE(Device::IsEditor());
    Device::SetPlatform(RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(Device::Platform(), RuntimePlatform::WindowsPlayer);
    RestartEngine();  // a new engine starts on the defaults
    EXPECT_EQ(Device::Platform(), RuntimePlatform::Android);
}

TEST(RuntimePlatformNames, RoundTripAndRejectUnknown) {
    for (auto p :
         {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::WebGLPlayer,
          RuntimePlatform::WindowsPlayer, RuntimePlatform::LinuxPlayer, RuntimePlatform::OSXPlayer})
        EXPECT_EQ(dh::engine::ParseRuntimePlatform(dh::engine::RuntimePlatformName(p)), p);
    // Parsing ignores case, at least for an all-lowercase name, while an unknown or empty name
    // gives an empty result.
    EXPECT_EQ(dh::engine::ParseRuntimePlatform("android"), RuntimePlatform::Android);
    EXPECT_FALSE(dh::engine::ParseRuntimePlatform("Amiga"));
    EXPECT_FALSE(dh::engine::ParseRuntimePlatform(""));
}

// The numbers are part of the interface: ParseSystemLanguage also accepts them as text, so
// inserting an enumerator in the middle would change what a given number means.
TEST(SystemLanguageCodes, KeepTheEngineNumbering) {
    EXPECT_EQ(static_cast<int>(SystemLanguage::Chinese), 6);
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Russian), 30);
    EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseSimplified), 40);
    EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseTraditional), 41);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 42);
}

TEST(SystemLanguageCodes, FromLocaleNames) {
    // The language is taken from the part before the territory, encoding or modifier, with either
    // _ or - before the territory. The territory decides only between the Chinese variants here:
    // CN is simplified, TW and HK are traditional, and zh alone stays plain Chinese.
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"pt_BR", SystemLanguage::Portuguese},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ko-KR", SystemLanguage::Korean},
        {"id_ID", SystemLanguage::Indonesian},
        {"ru_RU.KOI8-R", SystemLanguage::Russian},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(dh::engine::LanguageFromLocale(locale), language) << locale;
}

TEST_F(DeviceTest, SystemLanguageComesFromTheEnvironmentUnlessSet) {
    // By the usual locale rules these two take precedence over LANG, so values from the machine
    // running the test would otherwise decide the result.
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    {
        ScopedEnv lang("LANG", "zh_CN.UTF-8");
        RestartEngine();
        EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::ChineseSimplified);
    }
    {
        ScopedEnv lang("LANG", "C.UTF-8");  // a desktop with no language: English
        // LanguageFromLocale gives Unknown for this locale; it is the device that turns it into
        // English.
        RestartEngine();
        EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::English);
    }
    // An explicit setting wins over the environment from here on, without a restart.
    Device::SetSystemLanguage(SystemLanguage::Korean);
    EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::Korean);
}

TEST_F(DeviceTest, DeviceIdentifierIsGeneratedOnceAndPersisted) {
    const std::string id = Device::DeviceUniqueIdentifier();
    // The identifier is 32 lowercase hexadecimal digits. Text of another form in the file, such as
    // not-an-id, is treated as damage in the tests below.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);

    // A fresh start on the same folder reads the same identifier back.
    RestartEngine();
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
    EXPECT_TRUE(fs::exists(TempDir() / "device_id"));

    // Another device (folder) gets another identifier.
    dh::test::TempFolder other;
    // Changing the folder must also drop the identifier already read, or the device would go on
    // answering with the old one.
    Device::SetPersistentDataPath(other.Path().string());
    EXPECT_NE(Device::DeviceUniqueIdentifier(), id);
    Device::SetPersistentDataPath(TempDir().string());
    // Back on the first folder, the identifier comes from what is stored there and is not
    // generated again.
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
}

// Gives an empty string when the file is missing or empty, so a comparison with an identifier then
// fails without an exception.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST_F(DeviceTest, DamagedOrMissingIdentifierFileIsRestoredFromThePreferences) {
    const std::string id = Device::DeviceUniqueIdentifier();
    // The damaged pass comes first and repairs the file, and the second pass deletes that repaired
    // file. The second pass finds nothing to put aside, so device_id.damaged still holds the text
    // of the first one at the end.
    for (const bool damaged : {true, false}) {
        if (damaged)
            std::ofstream(TempDir() / "device_id", std::ios::trunc) << "not-an-id\n";
        else
            fs::remove(TempDir() / "device_id");
        RestartEngine();
        EXPECT_EQ(Device::DeviceUniqueIdentifier(), id) << damaged;
        // It is not enough to answer with the right identifier: the file itself must be written
        // again.
        EXPECT_EQ(FirstLine(TempDir() / "device_id"), id) << damaged;
        EXPECT_TRUE(log.Contains(
            LogLevel::Warning,
            "Device: the device identifier file " + (TempDir() / "device_id").string() +
                (damaged ? " was damaged" : " was missing") + "; restored from the preferences"));
    }
    // The damaged file is kept aside, not lost.
    EXPECT_EQ(FirstLine(TempDir() / "device_id.damaged"), "not-an-id");
}

TEST_F(DeviceTest, FileRestoresTheIdentifierWhenThePreferencesLostIt) {
    const std::string id = Device::DeviceUniqueIdentifier();
    Preferences::DeleteKey(Device::kDeviceIdPreference);
    // Needed before the restart: unsaved changes are dropped when the engine is destroyed, so the
    // deleted key would still be in the file and the test would prove nothing.
    Preferences::Save();
    RestartEngine();
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
    // The copy in the preferences is restored as well, so both places hold the identifier again.
    EXPECT_EQ(Preferences::GetString(Device::kDeviceIdPreference), id);
}

TEST_F(DeviceTest, DamagedFileWithoutACopyGetsANewIdentifierAndIsKeptAside) {
    // Written before the identifier is first asked for, so the preferences hold no copy to restore
    // from.
    std::ofstream(TempDir() / "device_id") << "not-an-id\n";
    const std::string id = Device::DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(FirstLine(TempDir() / "device_id"), id);
    EXPECT_EQ(FirstLine(TempDir() / "device_id.damaged"), "not-an-id");
}

TEST_F(DeviceTest, UnwritableDataFolderKeepsTheIdentifierItHas) {
    const std::string id = Device::DeviceUniqueIdentifier();
    // Checked while the folder still works, so that the problem reported after the restart is
    // known to come from the obstacles set up below.
    EXPECT_EQ(Device::PersistentDataProblem(), "");
    // Nothing new can be written (a folder stands where each file would go; root included),
    // and the identifier file is damaged: the copy in the preferences keeps the account.
    fs::create_directory(TempDir() / ".write-probe");
    fs::create_directory(TempDir() / "device_id.tmp");
    std::ofstream(TempDir() / "device_id", std::ios::trunc) << "garbage\n";
    RestartEngine();
    EXPECT_NE(Device::PersistentDataProblem(), "");
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
    // Only the start of the message is compared, as the reason after the colon depends on the
    // system. A count of one also shows that the warning is not repeated.
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Device: cannot keep the device identifier in " +
                                                     (TempDir() / "device_id").string() + ": "),
              1u);
}

// An identifier set by hand is returned as given, even though it lacks the 32-digit form, and no
// file is created for it.
TEST_F(DeviceTest, SetIdentifierIsNotPersisted) {
    Device::SetDeviceUniqueIdentifier("cafe");
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), "cafe");
    EXPECT_FALSE(fs::exists(TempDir() / "device_id"));
}

TEST_F(DeviceTest, ScreenAndSafeArea) {
    EXPECT_EQ(Device::ScreenWidth(), 1080);
    EXPECT_EQ(Device::ScreenHeight(), 1920);
    EXPECT_EQ(Device::SafeArea(), (ScreenRect{0, 0, 1080, 1920}));
    Device::SetScreenSize(2048, 1536);
    EXPECT_EQ(Device::SafeArea(), (ScreenRect{0, 0, 2048, 1536}));  // follows the screen
    Device::SetSafeArea({0, 80, 2048, 1400});
    // The screen is now 1536 wide while the explicit area stays 2048 wide, so a set area is not
    // clipped to the screen.
    Device::SetScreenSize(1536, 2048);
    EXPECT_EQ(Device::SafeArea(), (ScreenRect{0, 80, 2048, 1400}));  // an explicit area stays
}

TEST(DevicePaths, PersistentFolderFollowsXdgThenHome) {
    dh::test::TempFolder folder;
    {
        // The engine exists before the variable is set, yet the path follows the variable: it is
        // worked out when first asked for, not when the engine is built.
        dh::engine::Engine engine;  // a device of its own, on the defaults
        ScopedEnv xdg("XDG_DATA_HOME", folder.Path().c_str());
        EXPECT_EQ(Device::PersistentDataPath(), (folder.Path() / "deckhand").string());
        // Asking for the path has also created the folder.
        EXPECT_TRUE(fs::is_directory(folder.Path() / "deckhand"));
    }
    {
        dh::engine::Engine engine;
        // XDG_DATA_HOME has to be removed, since it would win over HOME. The fallback is then
        // .local/share below the home folder.
        ScopedEnv xdg("XDG_DATA_HOME", nullptr), home("HOME", folder.Path().c_str());
        EXPECT_EQ(Device::PersistentDataPath(), (folder.Path() / ".local/share/deckhand").string());
    }
}

TEST_F(DeviceTest, DataPathAndProgramArguments) {
    // The default data path is the folder that holds the running program, recognised here by the
    // name of the test binary.
    EXPECT_TRUE(fs::exists(fs::path(Device::DataPath()) / "engine_platform_tests"));
    ASSERT_FALSE(Device::ProgramArguments().empty());  // the real command line by default
    const char* argv[] = {"deckhand", "play", "--fast"};
    Device::SetProgramArguments(3, argv);
    EXPECT_EQ(Device::ProgramArguments(), (std::vector<std::string>{"deckhand", "play", "--fast"}));
    Device::SetDataPath("/opt/game");
    EXPECT_EQ(Device::DataPath(), "/opt/game");
    EXPECT_EQ(Device::PackageIdentifier(), "com.deckhand.game");
}

}  // namespace

namespace {

// Names are accepted in lower case too, and decimal numbers stand for the enumerators, so 41 is
// ChineseTraditional. Numbers outside the known values are refused, and so is 10x, although 10
// alone would be English.
TEST(SystemLanguageCodes, ParseNamesAndNumbers) {
    EXPECT_EQ(dh::engine::ParseSystemLanguage("ChineseSimplified"),
              SystemLanguage::ChineseSimplified);
    EXPECT_EQ(dh::engine::ParseSystemLanguage("russian"), SystemLanguage::Russian);
    EXPECT_EQ(dh::engine::ParseSystemLanguage("41"), SystemLanguage::ChineseTraditional);
    EXPECT_STREQ(dh::engine::SystemLanguageName(SystemLanguage::Hindi), "Hindi");
    for (const char* bad : {"", "44", "-1", "Klingon", "10x"})
        EXPECT_FALSE(dh::engine::ParseSystemLanguage(bad)) << bad;
}

// SetFromText takes each setting by name and as text, and the getters must then show the same
// values as after the typed setters.
TEST_F(DeviceTest, SettingsFromTheCommandLine) {
    std::string error;
    EXPECT_TRUE(Device::SetFromText("platform", "IPhonePlayer", error));
    EXPECT_TRUE(Device::SetFromText("screen", "1920x1080", error));
    EXPECT_TRUE(Device::SetFromText("safe-area", "10,0,1900,1080", error));
    EXPECT_TRUE(Device::SetFromText("language", "Japanese", error));
    EXPECT_TRUE(Device::SetFromText("device-id", "abc", error));
    EXPECT_TRUE(Device::SetFromText("editor", "true", error));
    EXPECT_TRUE(Device::SetFromText("package", "com.example.cards", error));
    EXPECT_EQ(Device::Platform(), RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(Device::ScreenWidth(), 1920);
    EXPECT_EQ(Device::SafeArea(), (ScreenRect{10, 0, 1900, 1080}));
    EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::Japanese);
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), "abc");
    EXPECT_TRUE(Device::IsEditor());
    EXPECT_EQ(Device::PackageIdentifier(), "com.example.cards");

    // Each entry is refused for its own reason: an unknown name, a missing part, a fraction, text
    // that is no number, or an empty path. In 0x10 the width reads as 0, which is not a usable
    // size.
    const std::pair<const char*, const char*> bad[] = {
        {"platform", "Amiga"},  {"screen", "1920"}, {"screen", "0x10"},
        {"screen", "19.5x10"},  {"screen", "axb"},  {"safe-area", "1,2,3"},
        {"language", "Elvish"}, {"editor", "yes"},  {"persistent-data-path", ""},
        {"colour", "red"}};
    for (const auto& [name, value] : bad) {
        // Cleared each time, so that a message left by the previous entry cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(Device::SetFromText(name, value, error)) << name << "=" << value;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Device::ScreenWidth(), 1920);  // unchanged by the refused values
    Device::SetFromText("screen", "12", error);
    // The message names the setting, the expected form and the refused text, so that a user can
    // correct the command line.
    EXPECT_EQ(error, "device screen: expected WIDTHxHEIGHT, got \"12\"");
}

}  // namespace
