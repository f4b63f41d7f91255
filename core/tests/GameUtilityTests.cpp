/*
 * Exercises the game's utility functions against real files, a controllable engine clock and a
 * simulated device platform. File tests work in the fixture's temporary folder and check both the
 * result and the log, because the Safe functions stay silent for absent or empty paths but log an
 * error when the system refuses. Cipher tests change the shared script key, which the fixture
 * reloads from the settings afterwards. Restart tests that end or replace a process do so in a
 * child, so the test runner survives.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/GameUtility.h"
#include "core/Settings.h"
#include "core/UtilCrypt.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

namespace fs = std::filesystem;
using engine::Device;
using engine::LogLevel;
using engine::RuntimePlatform;

// Creates the parent folders too. The temporary stream is closed at the end of the statement, so
// the bytes are on file before the caller changes permissions or reads them back.
void Touch(const fs::path& path, std::string_view bytes = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string, so comparing with non-empty content also proves that
// the file exists.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameUtilityTest : public test::EngineFixture {
  protected:
    // PassWord is static and outlives a test; reloading it here undoes a changed key, provided the
    // test has put the setting itself back.
    ~GameUtilityTest() override { GameUtility::LoadSettings(); }
    // P("") gives the temporary folder itself, with a trailing slash.
    std::string P(const char* relative) const { return (TempDir() / relative).string(); }
    // Keeps the given order, and the listings are compared element by element, so expected paths
    // must be written in the sorted order the functions return.
    std::vector<std::string> Ps(std::initializer_list<const char*> relatives) const {
        std::vector<std::string> out;
        for (const char* r : relatives) out.push_back(P(r));
        return out;
    }
};

TEST_F(GameUtilityTest, SetFrameRateCapsAtFifty) {
    for (auto [asked, set] : {std::pair{60, 50}, {30, 30}, {50, 50}}) {
        GameUtility::SetFrameRate(asked);
        EXPECT_EQ(Engine().GetTime().targetFrameRate, set);
    }
}

TEST_F(GameUtilityTest, PlatformNames) {
    // Desktop systems share one name: Linux and macOS also answer "Windows".
    const std::pair<RuntimePlatform, const char*> cases[] = {
        {RuntimePlatform::IPhonePlayer, "IOS"},    {RuntimePlatform::Android, "Android"},
        {RuntimePlatform::WebGLPlayer, "WebGL"},   {RuntimePlatform::WindowsPlayer, "Windows"},
        {RuntimePlatform::LinuxPlayer, "Windows"}, {RuntimePlatform::OSXPlayer, "Windows"},
    };
    for (auto [platform, name] : cases) {
        Device::SetPlatform(platform);
        EXPECT_EQ(GameUtility::GetPlatform(), name);
    }
    Device::SetSystemLanguage(engine::SystemLanguage::ChineseSimplified);
    EXPECT_EQ(GameUtility::GetSystemLanguage(), 40);
}

TEST_F(GameUtilityTest, TimeFollowsTheEngineWallClock) {
    // A quarter second is exact in binary, so the milliseconds end in precisely 250; the timestamp
    // in whole seconds drops it.
    Engine().SetWallClockBase(1700000000.25);
    EXPECT_EQ(GameUtility::CurrentUnixMs(), 1700000000250);
    EXPECT_EQ(GameUtility::GetTimeStamp(), "1700000000");
    Step(1.0);
    EXPECT_EQ(GameUtility::GetTimeStamp(), "1700000001");
}

TEST(GameUtilityTime, DateTimeToUnixMsTruncatesAndRefusesTimesBeforeTheEpoch) {
    EXPECT_EQ(GameUtility::DateTimeToUnixMs(DateTime::FromEpochSeconds(0)), 0);
    EXPECT_EQ(GameUtility::DateTimeToUnixMs(*DateTime::FromParts(2020, 1, 1, 0, 0, 1)),
              1577836801000);
    // 1.0019 s is 1001.9 ms: cutting gives 1001 where rounding would give 1002.
    EXPECT_EQ(GameUtility::DateTimeToUnixMs(DateTime::FromEpochSeconds(1.0019)), 1001);
    std::string error;
    // One second before the epoch is refused with nullopt instead of a negative number, and the
    // reason goes to the optional error text.
    EXPECT_EQ(GameUtility::DateTimeToUnixMs(*DateTime::FromParts(1969, 12, 31, 23, 59, 59), &error),
              std::nullopt);
    EXPECT_EQ(error, "DateTime value may not be before the epoch (Parameter 'dateTime')");
}

TEST(GameUtilityText, ShopItemNamesAndSeasonPasses) {
    // Ids 1001 to 1008 have fixed names, the two season passes take theirs from the settings, and
    // unknown ids, including 0 and negatives, give an empty text.
    const std::pair<int, std::string> cases[] = {
        {1001, "一捧糖果"},
        {1002, "一袋糖果"},
        {1003, "一碗糖果"},
        {1004, "一盒糖果"},
        {1005, "一桶糖果"},
        {1006, "一篮糖果"},
        {1007, "一箱糖果"},
        {1008, "几粒糖果"},
        {5003, Settings::Instance().Get("seasonPassNames")[0].get<std::string>()},
        {5004, Settings::Instance().Get("seasonPassNames")[1].get<std::string>()},
        {1009, ""},
        {0, ""},
        {-1, ""},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(GameUtility::GetPurchaseShopItemText(id), text) << id;
    // The table compares the season pass with the same setting it is read from, so an empty
    // setting would pass there; this line rules that out.
    EXPECT_FALSE(GameUtility::GetPurchaseShopItemText(5003).empty());
}

TEST(GameUtilityText, ClipBoardKeepsTheLastText) {
    GameUtility::ClipBoard("邀请码 ABC");
    EXPECT_EQ(GameUtility::ClipBoardText(), "邀请码 ABC");
}

TEST(GameUtilityFiles, GetFileExtension) {
    // Only the last dot of the file name counts, not one in a folder name, and the result is
    // lower-cased. A lone trailing dot gives nothing, while ".bashrc" is all extension, unlike
    // std::filesystem's extension(), which gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"Icon.PNG", ".png"},
        {"noext", ""},
        {"a/b.tar.GZ", ".gz"},
        {"dir.d/file", ""},
        {"file.", ""},
        {".bashrc", ".bashrc"},
        {"", ""},
        {"x/y.Lua.Bytes", ".bytes"},
    };
    for (auto [path, ext] : cases) EXPECT_EQ(GameUtility::GetFileExtension(path), ext) << path;
}

TEST_F(GameUtilityTest, GetSpecifyFilesInFolderFiltersByExtensionInAllSubfolders) {
    for (const char* f :
         {"a.png", "a.png.meta", "sub/b.TXT", "sub/b.txt.meta", "sub/deep/c", "sub/deep/d.meta"})
        Touch(TempDir() / f);
    fs::create_directories(TempDir() / "empty.meta");  // folders are never listed

    // The last argument true leaves out the listed extensions; false keeps only those.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), {".meta"}, true),
              Ps({"a.png", "sub/b.TXT", "sub/deep/c"}));
    // "sub/b.TXT" matches ".txt", so case is ignored, while "a.png.meta" counts by its last
    // extension only.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), {".meta", ".txt"}, false),
              Ps({"a.png.meta", "sub/b.TXT", "sub/b.txt.meta", "sub/deep/d.meta"}));
    // An empty list with false means no filter: all six files come back.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), {}, false)->size(), 6u);
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", {".meta"}, true), std::nullopt);

    std::string error;
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P("missing"), {}, false, &error), std::nullopt);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(GameUtilityTest, GetSpecifyFilesInFolderMatchesWildcards) {
    for (const char* f :
         {"abc.txt", "axc.txt", "sub/abbc.txt", "sub/ab.txt", "s/牌c.txt", "abc.txt.bak"})
        Touch(TempDir() / f);
    // The pattern is matched against the file name alone, and all of it: "sub/abbc.txt" fails
    // because '?' stands for exactly one character, and "abc.txt.bak" because text is left over.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), "a?c.txt"), Ps({"abc.txt", "axc.txt"}));
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), "*.txt"),
              Ps({"abc.txt", "axc.txt", "s/牌c.txt", "sub/ab.txt", "sub/abbc.txt"}));
    // A star may match nothing, as both do in "abc.txt", or several characters. "axc.txt" has no b
    // and "ab.txt" no c, so they stay out.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), "a*b*c.*"),
              Ps({"abc.txt", "abc.txt.bak", "sub/abbc.txt"}));
    // The Chinese character takes three bytes in UTF-8 yet matches a single '?', so matching goes
    // by character, not by byte.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), "?c.txt"), Ps({"s/牌c.txt"}));
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(P(""), "*"),
              GameUtility::GetSpecifyFilesInFolder(P(""), {}, false));
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", "*"), std::nullopt);
}

TEST_F(GameUtilityTest, SafeDeleteDirRemovesTheTreeButNeverFollowsLinks) {
    Touch(TempDir() / "outside/keep.txt");
    Touch(TempDir() / "tree/a.txt");
    Touch(TempDir() / "tree/sub/b.txt");
    fs::permissions(TempDir() / "tree/sub/b.txt", fs::perms::owner_read);
    // Without write permission on the folder an ordinary user cannot unlink its entries, so
    // deletion has to restore access first. This follows the creation of b.txt, which the same
    // restriction would block.
    fs::permissions(TempDir() / "tree/sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(TempDir() / "outside", TempDir() / "tree/link");

    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("tree")));
    EXPECT_FALSE(fs::exists(TempDir() / "tree"));
    EXPECT_TRUE(fs::exists(TempDir() / "outside/keep.txt"));
    // A link to a folder is removed itself; what it points to stays.
    fs::create_directory_symlink(TempDir() / "outside", TempDir() / "top-link");
    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("top-link")));
    // symlink_status examines the link itself, so even a dangling leftover would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(TempDir() / "top-link")));
    EXPECT_TRUE(fs::exists(TempDir() / "outside/keep.txt"));
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(GameUtilityTest, SafeDeleteDirOfNothingIsTrueAndSilent) {
    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("missing")));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(""));
    Touch(TempDir() / "file.txt");
    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("file.txt")));  // not a folder: left alone
    EXPECT_TRUE(fs::exists(TempDir() / "file.txt"));
    EXPECT_TRUE(log.Records().empty());
    std::string error;
    // DeleteDirectory is the strict counterpart: a missing folder is a failure with a reason,
    // where SafeDeleteDir answers true.
    EXPECT_FALSE(GameUtility::DeleteDirectory(P("missing"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(GameUtilityTest, SafeDeleteDirLogsAFailure) {
    // Nothing under /proc can be deleted, not even by root.
    if (!fs::exists("/proc/self/fdinfo")) GTEST_SKIP() << "no /proc";
    EXPECT_FALSE(GameUtility::SafeDeleteDir("/proc/self/fdinfo"));
    // The text after the prefix comes from the system and may vary, so only the prefix is matched,
    // and it must be logged exactly once.
    EXPECT_EQ(log.CountPrefix(LogLevel::Error,
                              "SafeDeleteDir failed! path = /proc/self/fdinfo with err: "),
              1u);
}

TEST_F(GameUtilityTest, SafeDeleteFile) {
    Touch(TempDir() / "ro.txt");
    fs::permissions(TempDir() / "ro.txt", fs::perms::owner_read);
    EXPECT_TRUE(GameUtility::SafeDeleteFile(P("ro.txt")));
    EXPECT_FALSE(fs::exists(TempDir() / "ro.txt"));
    // The file is already gone: deleting it again still counts as success.
    EXPECT_TRUE(GameUtility::SafeDeleteFile(P("ro.txt")));
    EXPECT_TRUE(GameUtility::SafeDeleteFile(""));
    EXPECT_TRUE(log.Records().empty());
    // Returns rather than skips, so the checks above still count on a system without /proc.
    if (!fs::exists("/proc/version")) return;
    EXPECT_FALSE(GameUtility::SafeDeleteFile("/proc/version"));
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Error, "SafeDeleteFile failed! path = /proc/version with err: "),
        1u);
}

TEST_F(GameUtilityTest, SafeReadAllBytes) {
    // The explicit length keeps the bytes after the NUL. The 0xFF and the CR LF pair would expose
    // any text decoding or newline translation.
    const std::string bytes("a\0b\xFF\r\n", 6);
    Touch(TempDir() / "data.bin", bytes);
    // With no permissions at all an ordinary user cannot open the file, so the read has to regain
    // access first.
    fs::permissions(TempDir() / "data.bin", fs::perms::none);
    EXPECT_EQ(GameUtility::SafeReadAllBytes(P("data.bin")), bytes);
    Touch(TempDir() / "empty.bin", "");
    // An empty file is a successful read of no bytes, distinct from the nullopt of a missing one.
    EXPECT_EQ(GameUtility::SafeReadAllBytes(P("empty.bin")), "");
    EXPECT_EQ(GameUtility::SafeReadAllBytes(""), std::nullopt);
    EXPECT_EQ(GameUtility::SafeReadAllBytes(P("missing")), std::nullopt);
    EXPECT_EQ(GameUtility::SafeReadAllBytes(P("")), std::nullopt);  // a folder
    EXPECT_TRUE(log.Records().empty());
    // Reading from the start of one's own address space fails.
    EXPECT_EQ(GameUtility::SafeReadAllBytes("/proc/self/mem"), std::nullopt);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "SafeReadAllBytes failed! path = /proc/self/mem with err = Input/output error"));
}

TEST_F(GameUtilityTest, SafeWriteAllBytes) {
    EXPECT_TRUE(GameUtility::SafeWriteAllBytes(P("new/deep/f.bin"), std::string("\0z", 2)));
    EXPECT_EQ(Slurp(TempDir() / "new/deep/f.bin"), std::string("\0z", 2));
    fs::permissions(TempDir() / "new/deep/f.bin", fs::perms::owner_read);
    // The file was just made read-only, so the overwrite must first make it writable.
    EXPECT_TRUE(GameUtility::SafeWriteAllBytes(P("new/deep/f.bin"), "shorter"));
    EXPECT_EQ(Slurp(TempDir() / "new/deep/f.bin"), "shorter");
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes("", "x"));
    EXPECT_TRUE(log.Records().empty());

    // The parent of this path is a regular file, so the folder for it cannot be created and the
    // write must fail with one logged error.
    const std::string underFile = P("new/deep/f.bin/x");
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes(underFile, "x"));
    EXPECT_EQ(log.CountPrefix(LogLevel::Error,
                              "SafeWriteAllBytes failed! path = " + underFile + " with err = "),
              1u);
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes(P("new"), "x"));  // a folder
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SafeWriteAllBytes failed! path = " + P("new") +
                                                  " with err = Is a directory"));
}

TEST_F(GameUtilityTest, CheckFileAndCreateDirWhenNeeded) {
    // Only the parent folders are created, never the file; an empty path or a bare name has none
    // to create and still succeeds.
    EXPECT_TRUE(GameUtility::CheckFileAndCreateDirWhenNeeded(P("a/b/c.txt")));
    EXPECT_TRUE(fs::is_directory(TempDir() / "a/b"));
    EXPECT_FALSE(fs::exists(TempDir() / "a/b/c.txt"));
    EXPECT_TRUE(GameUtility::CheckFileAndCreateDirWhenNeeded(""));
    EXPECT_TRUE(GameUtility::CheckFileAndCreateDirWhenNeeded("plain-name"));
}

TEST_F(GameUtilityTest, ScriptKeyCipher) {
    EXPECT_EQ(GameUtility::PassWord, Settings::Instance().GetString("scriptKey"));
    const std::string script = "return 1 + 1 -- 中文";
    const std::string cipher = GameUtility::EncodeAES(script);
    // The script cipher is the raw AES output under PassWord, with no Base64 around it, unlike
    // UtilCrypt::EncodeAES.
    EXPECT_EQ(cipher, UtilCrypt::AesCbcEncrypt(script, GameUtility::PassWord));
    EXPECT_EQ(GameUtility::DecodeAES(cipher), script);

    GameUtility::PassWord = "another key";
    // CBC carries no integrity check, so the wrong key is noticed only because the padding of the
    // last block comes out invalid.
    EXPECT_EQ(GameUtility::DecodeAES(cipher), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "GameUtility.DecodeAES failed: bad decrypt"));
    // The 22 bytes of script encrypt to 32; cutting them to 20 leaves no whole number of 16-byte
    // blocks, which is refused before any decryption. The count of two below includes the
    // wrong-key warning.
    EXPECT_EQ(GameUtility::DecodeAES(cipher.substr(0, 20)), std::nullopt);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "GameUtility.DecodeAES failed: "), 2u);

    // Saved before the setting is overridden and put back on the last line, because the fixture's
    // destructor reloads PassWord from it.
    const std::string shipped = Settings::Instance().GetString("scriptKey");
    Settings::Instance().Set("scriptKey", "from an override");
    GameUtility::LoadSettings();
    EXPECT_EQ(GameUtility::PassWord, "from an override");
    // Setting null removes the value, and the next load reports the missing key as an error.
    Settings::Instance().Set("scriptKey", nullptr);
    GameUtility::LoadSettings();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameUtility: the \"scriptKey\" setting is missing"));
    Settings::Instance().Set("scriptKey", shipped);
}

TEST_F(GameUtilityTest, RestartQuitsOnDesktopAndDoesNothingInTheEditor) {
    Device::SetPlatform(RuntimePlatform::WindowsPlayer);
    // The editor case comes first, while no quit has been requested yet; otherwise its check could
    // not tell the two calls apart.
    Device::SetIsEditor(true);
    GameUtility::RestartAndroid();
    EXPECT_FALSE(Engine().QuitRequested());
    Device::SetIsEditor(false);
    GameUtility::RestartAndroid();
    EXPECT_TRUE(Engine().QuitRequested());
    EXPECT_EQ(Engine().ExitCode(), 0);
}

TEST(GameUtilityRestartDeathTest, EndsTheProcessOnIPhone) {
    // EXPECT_DEATH runs the block in a child process, so neither the platform change nor the exit
    // reaches the runner; the text is matched against the child's stderr.
    EXPECT_DEATH(
        {
            Device::SetPlatform(RuntimePlatform::IPhonePlayer);
            GameUtility::RestartAndroid();
        },
        "RestartAndroid: fatal exit");
}

// Runs only inside the program that RestartRelaunchesTheProgram starts again: records the
// command line it was started with.
TEST(GameUtilityRestartProbe, RecordsItsCommandLine) {
    // The variable doubles as switch and output path: an ordinary run of the suite does not set it
    // and skips.
    const char* out = std::getenv("DH_RESTART_PROBE");
    if (!out) GTEST_SKIP() << "only run by the restart test";
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::ofstream(out) << s.str();
}

TEST_F(GameUtilityTest, RestartRelaunchesTheProgramOnAndroid) {
    const fs::path marker = TempDir() / "restarted.txt";
    // Resolved to the real path of the running test binary, since the relaunched program must be
    // this same one.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Restarting replaces the running program, so it happens in a forked child while the parent
    // waits and inspects the result.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The relaunched program inherits the environment, and this is how the probe learns where
        // to write.
        setenv("DH_RESTART_PROBE", marker.c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(43);  // keep the probe's report quiet
        Device::SetPlatform(RuntimePlatform::Android);
        // The filter limits the relaunch to the probe, which keeps it from running this test
        // again. The last argument contains a space to show that it arrives as one argument, not
        // two.
        Device::SetProgramArguments(
            {self, "--gtest_filter=GameUtilityRestartProbe.*", "extra arg"});
        GameUtility::RestartAndroid();
        // _exit skips the cleanup inherited from the parent, which still uses the temporary
        // folder. The codes tell the failures apart: 43 for the redirection, 42 for the relaunch.
        _exit(42);  // only reached when the relaunch failed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code is meaningful only after a normal exit, so that is asserted first; 0 then
    // means the relaunched test run passed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The kernel ends each argument in cmdline with a NUL, the last one included, hence the
    // trailing one expected here.
    EXPECT_EQ(Slurp(marker),
              self + '\0' + "--gtest_filter=GameUtilityRestartProbe.*" + '\0' + "extra arg" + '\0');
}

}  // namespace
}  // namespace dh
