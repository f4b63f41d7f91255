/*
 * Gives the game file operations, the script-key cipher, clock and platform queries, item names
 * and a restart as static calls. Reading, writing and deleting first widen the owner's permissions
 * on what they touch, then do the work and report the error. SafeDeleteDir goes through
 * DeleteDirectory to the recursive DeleteTree, SafeWriteAllBytes makes the parent folder before it
 * opens the file, and both listing overloads share ListFiles with different filters. The state
 * held here is the script key in PassWord, which the cipher calls read at each use, and the
 * clipboard text.
 */
#include "core/GameUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Settings.h"
#include "core/UtilCrypt.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"

namespace dh {
namespace {

namespace fs = std::filesystem;
using engine::Log;

std::string clipBoardText;

fs::path PathOf(std::string_view text) {
    return fs::path(std::string(text));
}

// Reads errno, so it must run before another call can overwrite it.
std::string ErrnoText() {
    return std::generic_category().message(errno);
}

// Makes an existing file readable and writable (a folder also searchable) by its owner, the
// POSIX counterpart of resetting its attributes to normal. Symbolic links are left alone;
// failures are ignored (the operation that follows reports its own error).
void ClearAttributes(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(status) || !fs::exists(status)) return;
    const fs::perms normal = fs::is_directory(status)
                                 ? fs::perms::owner_all
                                 : fs::perms::owner_read | fs::perms::owner_write;
    // Bits are added and none removed, so group and other permissions stay: a file at 0444 becomes
    // 0644.
    fs::permissions(path, normal, fs::perm_options::add, ec);
}

// Follows links, and accepts anything that exists and is not a folder.
bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

// Matches a whole file name against '*' and '?' wildcards; '?' takes one UTF-8 code point.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
    // Counts the continuation bytes (10xxxxxx) after the first byte, so '?' takes a three-byte
    // character whole.
    auto codePointLength = [](std::string_view s, size_t at) {
        size_t n = 1;
        while (at + n < s.size() && (static_cast<uint8_t>(s[at + n]) & 0xC0) == 0x80) ++n;
        return n;
    };
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star matches nothing at first; its place and the name position are kept for a
            // later retry.
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += codePointLength(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the latest star takes one more byte and matching resumes after it. For
            // "aab" against "*ab", the second 'a' fails against 'b', so starN becomes 1 and the
            // remaining "ab" matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so anything left in the pattern besides stars means no match.
    return p == pattern.size();
}

// Every file under `root` (folders excluded) accepted by `keep`, sorted.
template <class Keep>
std::optional<std::vector<std::string>> ListFiles(std::string_view root, Keep keep,
                                                  std::string* error) {
    if (root.empty()) return std::nullopt;
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(PathOf(root), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so an entry whose type cannot be read does not end the walk; it
        // counts as a file and goes to `keep`.
        std::error_code typeError;
        // is_directory follows links while the iterator does not enter linked folders, so a link
        // to a folder is neither listed nor searched.
        if (!it->is_directory(typeError) && keep(it->path())) files.push_back(it->path().string());
    }
    // An error part-way discards the names gathered so far, so the caller gets no partial list.
    if (ec) {
        if (error) *error = "cannot list " + std::string(root) + ": " + ec.message();
        return std::nullopt;
    }
    // Directory order is unspecified, so sorting makes the result repeatable. The comparison is by
    // bytes: "B.txt" comes before "a.txt".
    std::sort(files.begin(), files.end());
    return files;
}

bool DeleteTree(const fs::path& dir, std::string& error) {
    std::error_code ec;
    auto failed = [&] {
        error = ec.message();
        return false;
    };
    // Must come before the listing: reading a link to a folder would list the target's entries,
    // and those would be deleted.
    if (fs::is_symlink(fs::symlink_status(dir, ec))) {
        fs::remove(dir, ec);
        return ec ? failed() : true;
    }
    // Removing entries needs write and search permission on the folder that holds them, so this
    // precedes the deletions.
    ClearAttributes(dir);
    // Read the listing first: entries are not removed while the folder is being read.
    std::vector<fs::path> files, folders;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Looks at the entry itself, so a link to a folder lands in `files` and is unlinked
        // without recursion.
        const bool isFolder = fs::is_directory(fs::symlink_status(it->path(), ec));
        (isFolder ? folders : files).push_back(it->path());
    }
    if (ec) return failed();
    for (const fs::path& file : files) {
        ClearAttributes(file);
        // The result of remove() is ignored because false without an error means the file was
        // already gone.
        if (fs::remove(file, ec); ec) return failed();
    }
    for (const fs::path& folder : folders)
        if (!DeleteTree(folder, error)) return false;
    fs::remove(dir, ec);
    return ec ? failed() : true;
}

// One of the two names of the "seasonPassNames" setting; "" when it is missing.
std::string SeasonPassName(size_t index) {
    const nlohmann::json& names = Settings::Instance().Get("seasonPassNames");
    // The order of the tests matters: indexing a const json array past its end is undefined, and
    // get<std::string>() throws on another type.
    if (!names.is_array() || index >= names.size() || !names[index].is_string()) return {};
    return names[index].get<std::string>();
}

[[noreturn]] void FatalError(std::string_view what) {
    Log::Error(what);
    // abort() need not flush stdio buffers, so pending output, such as a buffered log line, is
    // written first.
    std::fflush(nullptr);
    std::abort();
}

void Relaunch() {
    std::vector<std::string> args = engine::Device::ProgramArguments();
    if (args.empty()) {
        Log::Error("RestartAndroid: the program's command line is unknown");
        return;
    }
    // execv needs an array of pointers ended by null. They point into the strings of `args`, which
    // must stay unchanged until the call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execv replaces the process without flushing stdio, so buffered output would be lost.
    std::fflush(nullptr);
    // The new program must not inherit our open files, sockets and their locks.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Names the running binary itself, so argv[0] need not be a usable path. execv returns only on
    // failure; the descriptors marked above are then still open, as the mark acts on a successful
    // exec.
    execv("/proc/self/exe", argv.data());
    Log::Error("RestartAndroid: cannot relaunch the program: " + ErrnoText());
}

}  // namespace

namespace {
// The script key setting; an empty key would still decrypt (sixteen zero bytes), so its
// absence is logged.
std::string ScriptKeySetting() {
    std::string key = Settings::Instance().GetString("scriptKey");
    if (key.empty()) Log::Error("GameUtility: the \"scriptKey\" setting is missing");
    return key;
}
}  // namespace

// Filled during static initialisation, so settings changed afterwards reach it only through
// LoadSettings().
std::string GameUtility::PassWord = ScriptKeySetting();

void GameUtility::LoadSettings() {
    // Also replaces a key that a script has written to PassWord.
    PassWord = ScriptKeySetting();
}

std::string GameUtility::GetPlatform() {
    switch (engine::Device::Platform()) {
        case engine::RuntimePlatform::IPhonePlayer:
            return "IOS";
        case engine::RuntimePlatform::Android:
            return "Android";
        case engine::RuntimePlatform::WebGLPlayer:
            return "WebGL";
        default:
            return "Windows";
    }
}

int32_t GameUtility::GetSystemLanguage() {
    return static_cast<int32_t>(engine::Device::SystemLanguage());
}

int64_t GameUtility::CurrentUnixMs() {
    if (engine::Engine::HasCurrent())
        return static_cast<int64_t>(std::floor(engine::Engine::Current().WallClock() * 1000.0));
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<int64_t> GameUtility::DateTimeToUnixMs(const DateTime& dateTime, std::string* error) {
    // No zone conversion happens here: 01:00 on 1970-01-01 gives 3600000 whatever the kind. For a
    // true Unix time from a local value, call ToUniversalTime() first.
    const double seconds = dateTime.EpochSeconds();
    if (seconds < 0) {
        if (error) *error = "DateTime value may not be before the epoch (Parameter 'dateTime')";
        return std::nullopt;
    }
    return static_cast<int64_t>(seconds * 1000.0);
}

std::string GameUtility::GetTimeStamp() {
    return std::to_string(CurrentUnixMs() / 1000);
}

void GameUtility::SetFrameRate(int32_t frame) {
    // There is an upper limit but no lower one: 60 becomes 50, while 30 and -1 pass unchanged.
    engine::Engine::Current().SetTargetFrameRate(std::min(frame, 50));
}

void GameUtility::ClipBoard(std::string_view str) {
    clipBoardText = str;
}
const std::string& GameUtility::ClipBoardText() {
    return clipBoardText;
}

std::string GameUtility::GetPurchaseShopItemText(int32_t id) {
    switch (id) {
        case 1001:
            return "一捧糖果";
        case 1002:
            return "一袋糖果";
        case 1003:
            return "一碗糖果";
        case 1004:
            return "一盒糖果";
        case 1005:
            return "一桶糖果";
        case 1006:
            return "一篮糖果";
        case 1007:
            return "一箱糖果";
        case 1008:
            return "几粒糖果";
        case 5003:
            return SeasonPassName(0);
        case 5004:
            return SeasonPassName(1);
        default:
            return {};
    }
}

std::string GameUtility::GetFileExtension(std::string_view path) {
    const size_t slash = path.rfind('/');
    // The folder part is cut off first so that a dot in it does not count: "a.b/c" has no
    // extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A name ending in a dot has no extension, but a leading dot counts: ".cfg" gives ".cfg".
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    std::string ext(name.substr(dot));
    // Changes ASCII letters alone, so the result does not depend on the locale.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    std::string_view path, const std::vector<std::string>& extensions, bool exclude,
    std::string* error) {
    return ListFiles(
        path,
        [&](const fs::path& file) {
            if (extensions.empty()) return true;
            // The extension comes back lower-cased and with its dot, so entries of `extensions`
            // must be written the same way to match.
            const std::string ext = GetFileExtension(file.filename().string());
            const bool listed =
                std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
            // Keeps listed files when `exclude` is false and unlisted ones when it is true: a
            // listed ".png" with `exclude` true gives true != true and is dropped.
            return listed != exclude;
        },
        error);
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    std::string_view path, std::string_view pattern, std::string* error) {
    return ListFiles(
        path,
        [&](const fs::path& file) { return WildcardMatch(file.filename().string(), pattern); },
        error);
}

bool GameUtility::SafeDeleteDir(std::string_view folderPath) {
    std::error_code ec;
    if (folderPath.empty() || !fs::is_directory(PathOf(folderPath), ec)) return true;
    std::string error;
    if (DeleteDirectory(folderPath, error)) return true;
    Log::Error("SafeDeleteDir failed! path = " + std::string(folderPath) + " with err: " + error);
    return false;
}

bool GameUtility::DeleteDirectory(std::string_view dirPath, std::string& error) {
    return DeleteTree(PathOf(dirPath), error);
}

bool GameUtility::SafeDeleteFile(std::string_view filePath) {
    if (filePath.empty()) return true;
    const fs::path path = PathOf(filePath);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    // The status is that of the link itself, so a dangling link is still deleted. A folder at this
    // path is left in place and also gives true.
    if (!fs::exists(status) || fs::is_directory(status)) return true;
    ClearAttributes(path);
    // False without an error means the file vanished after the test above, which counts as
    // success.
    if (fs::remove(path, ec) || !ec) return true;
    Log::Error("SafeDeleteFile failed! path = " + std::string(filePath) +
               " with err: " + ec.message());
    return false;
}

std::optional<std::string> GameUtility::SafeReadAllBytes(std::string_view inFile) {
    if (inFile.empty()) return std::nullopt;
    const fs::path path = PathOf(inFile);
    if (!IsFile(path)) return std::nullopt;
    ClearAttributes(path);
    auto fail = [&] {
        Log::Error("SafeReadAllBytes failed! path = " + std::string(inFile) +
                   " with err = " + ErrnoText());
        return std::nullopt;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail();
    std::string bytes;
    struct stat st {};
    // The size is just a hint for the allocation. The loop reads to end of file, so a file that
    // reports size 0 or grows meanwhile still works.
    if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            // close() may change errno, which fail() turns into the logged reason.
            const int saved = errno;
            close(fd);
            errno = saved;
            return fail();
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // An empty file gives an empty string, which is distinct from nullopt.
    return bytes;
}

bool GameUtility::SafeWriteAllBytes(std::string_view outFile, std::string_view outBytes) {
    if (outFile.empty()) return false;
    const fs::path path = PathOf(outFile);
    auto fail = [&](const std::string& reason) {
        Log::Error("SafeWriteAllBytes failed! path = " + std::string(outFile) +
                   " with err = " + reason);
        return false;
    };
    std::string error;
    // O_CREAT makes the file but not its folders, so they must exist before open().
    if (!CheckFileAndCreateDirWhenNeeded(outFile, &error)) return fail(error);
    ClearAttributes(path);
    // O_TRUNC empties an existing file here, before the first write. The mode applies to a new
    // file and is narrowed by the umask.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(ErrnoText());
    const char* data = outBytes.data();
    size_t left = outBytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is taken before close() can change errno.
            const std::string reason = ErrnoText();
            close(fd);
            return fail(reason);
        }
        // write() may accept fewer bytes than asked: if it takes 4 of 10, the next round sends the
        // other 6.
        data += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a delayed write error only at close, so its result decides success
    // too.
    if (close(fd) != 0) return fail(ErrnoText());
    return true;
}

bool GameUtility::CheckFileAndCreateDirWhenNeeded(std::string_view filePath, std::string* error) {
    if (filePath.empty()) return true;
    const fs::path folder = PathOf(filePath).parent_path();
    std::error_code ec;
    // A bare name such as "a.txt" has an empty parent path and needs no folder.
    if (folder.empty() || fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec && error) *error = "cannot create " + folder.string() + ": " + ec.message();
    // Judged by `ec`, because create_directories() also returns false when the folder already
    // exists.
    return !ec;
}

std::string GameUtility::EncodeAES(std::string_view bytes) {
    return UtilCrypt::AesCbcEncrypt(bytes, PassWord);
}

std::optional<std::string> GameUtility::DecodeAES(std::string_view bytes) {
    std::string error;
    // Uses PassWord as it stands now, so data encoded under an earlier key does not decode to its
    // original bytes.
    std::optional<std::string> plain = UtilCrypt::AesCbcDecrypt(bytes, PassWord, &error);
    if (!plain) Log::Warning("GameUtility.DecodeAES failed: " + error);
    return plain;
}

void GameUtility::RestartAndroid() {
    if (engine::Device::IsEditor()) return;
    switch (engine::Device::Platform()) {
        case engine::RuntimePlatform::Android:
            // Returns only when the relaunch failed; the current process then carries on.
            Relaunch();
            return;
        case engine::RuntimePlatform::IPhonePlayer:
            // Does not return, so control cannot fall through into the default case.
            FatalError("RestartAndroid: fatal exit");
        default:
            engine::Engine::Current().Quit(0);
            return;
    }
}

}  // namespace dh
