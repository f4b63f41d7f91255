#pragma once
// Static helpers shared by the framework and the scripts: safe file operations that log instead
// of failing loudly, the script-key cipher, platform, time and frame-rate helpers, shop item
// names and the application restart.
//
// The "Safe" operations never fail loudly: they log the path and the error and return false or
// nullopt. The other file operations report failures to the caller through `error`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"

namespace dh {

class GameUtility {
  public:
    // The script key (the Lua script assets are encrypted with it). Initialised from the
    // "scriptKey" setting; scripts may read and write it.
    static std::string PassWord;
    // Unused by every cipher; kept for scripts that read it.
    static inline const std::string IV = "                ";

    // Re-reads PassWord from the settings (after per-run overrides are applied).
    static void LoadSettings();

    // "IOS", "Android", "WebGL", else "Windows".
    static std::string GetPlatform();
    // The engine's code of the device's system language.
    static int32_t GetSystemLanguage();

    // Milliseconds since the Unix epoch, now (the engine's wall clock when an engine runs).
    static int64_t CurrentUnixMs();
    // Milliseconds from 1970-01-01 00:00:00 to `dateTime` on the same clock, truncated; nullopt
    // with `error` set ("DateTime value may not be before the epoch (Parameter 'dateTime')")
    // before the epoch.
    static std::optional<int64_t> DateTimeToUnixMs(const DateTime& dateTime,
                                                   std::string* error = nullptr);
    // Current Unix epoch seconds in decimal.
    static std::string GetTimeStamp();
    // Target frame rate of the engine = min(frame, 50).
    static void SetFrameRate(int32_t frame);

    // Copies `str` to the clipboard. Until the SDK's clipboard manager exists this is an
    // in-process clipboard, read back with ClipBoardText().
    static void ClipBoard(std::string_view str);
    static const std::string& ClipBoardText();

    // Display name of a shop item id; "" for an unknown id. 5003 and 5004 are the season-pass
    // names from the "seasonPassNames" setting.
    static std::string GetPurchaseShopItemText(int32_t id);

    // The extension with its dot, lower-cased ("Icon.PNG" → ".png"); "" when there is none.
    static std::string GetFileExtension(std::string_view path);

    // Every file under `path`, subfolders included, sorted. With `extensions` non-empty only the
    // files whose lower-cased extension is in it (`exclude` false) or not in it (`exclude` true).
    // nullopt for an empty path, and (with `error` set) when the folder cannot be listed.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        std::string_view path, const std::vector<std::string>& extensions, bool exclude,
        std::string* error = nullptr);
    // Every file under `path`, subfolders included, sorted, whose name matches the wildcard
    // `pattern` ('*' any run of characters, '?' one character).
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        std::string_view path, std::string_view pattern, std::string* error = nullptr);

    // Deletes the folder and everything in it; true when it is gone, also when the path is
    // empty or names no folder. Logs "SafeDeleteDir failed! path = {0} with err: {1}" on failure.
    static bool SafeDeleteDir(std::string_view folderPath);
    // Recursive delete: files first, then subfolders, then the folder. Symbolic links are
    // removed, never followed. False with `error` set on the first failure.
    static bool DeleteDirectory(std::string_view dirPath, std::string& error);
    // Deletes the file; true also when there is nothing to delete. Logs
    // "SafeDeleteFile failed! path = {0} with err: {1}" on failure.
    static bool SafeDeleteFile(std::string_view filePath);
    // The whole file; nullopt for an empty or missing path, and with
    // "SafeReadAllBytes failed! path = {0} with err = {1}" logged when reading fails.
    static std::optional<std::string> SafeReadAllBytes(std::string_view inFile);
    // Writes the whole file (replacing it), creating its folder when needed. False for an empty
    // path, and with "SafeWriteAllBytes failed! path = {0} with err = {1}" logged on failure.
    static bool SafeWriteAllBytes(std::string_view outFile, std::string_view outBytes);
    // Creates the folder that will hold `filePath` (nothing for an empty path). False with
    // `error` set when it cannot be created.
    static bool CheckFileAndCreateDirWhenNeeded(std::string_view filePath,
                                                std::string* error = nullptr);

    // AES with the script key (PassWord). DecodeAES logs a warning and gives nullopt on any
    // failure.
    static std::string EncodeAES(std::string_view bytes);
    static std::optional<std::string> DecodeAES(std::string_view bytes);

    // Restarts the application: nothing in the editor; on Android the program is launched
    // again with its command line (engine::Device::ProgramArguments) in place of this process;
    // on iPhone the process ends at once as a fatal error; elsewhere the application quits
    // normally (exit code 0).
    static void RestartAndroid();
};

}  // namespace dh
