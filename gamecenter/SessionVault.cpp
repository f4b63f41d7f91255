#include "gamecenter/SessionVault.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/UtilCrypt.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

constexpr size_t kKeySize = 16;
constexpr char kHex[] = "0123456789abcdef";

fs::path KeyPath() {
    return fs::path(engine::Device::PersistentDataPath()) / SessionVault::kKeyFile;
}

// The 16 key bytes of the file's 32 hexadecimal digits; nullopt for anything else.
std::optional<std::string> ParseKey(const std::string& text) {
    if (text.size() != 2 * kKeySize) return std::nullopt;
    std::string key(kKeySize, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const char* digit = std::char_traits<char>::find(kHex, 16, text[i]);
        if (!digit) return std::nullopt;
        key[i / 2] = static_cast<char>(key[i / 2] << 4 | (digit - kHex));
    }
    return key;
}

std::optional<std::string> ReadKey(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return ParseKey(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Writes a new random key to a private temporary file and links it into place, so the key is
// never readable by others and a reader never sees half of it; the key that is in place after
// (ours, or another process's written first), nullopt when none can be written.
std::optional<std::string> CreateKey(const fs::path& path) {
    unsigned char bytes[kKeySize];
    if (RAND_bytes(bytes, kKeySize) != 1) return std::nullopt;
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    const bool written = write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
    close(fd);
    if (written) fs::create_hard_link(temp, path, ec);
    fs::remove(temp, ec);
    return ReadKey(path);
}

// The device key, made on first use. A damaged key file is replaced (what it sealed is lost:
// the player logs in again); a key file that others may read is made private.
std::optional<std::string> ReadOrCreateKey(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
        if (auto key = ReadKey(path)) return key;
        engine::Log::Warning("SessionVault: the key file " + path.string() +
                             " is damaged; a new key replaces it");
        fs::remove(path, ec);
    }
    auto key = CreateKey(path);
    if (!key) engine::Log::Error("SessionVault: cannot keep the key file " + path.string());
    return key;
}

// The key last read and its file as it was then (one per engine): while the file is unchanged
// (same inode, size, mode and modification time) it is not read again.
struct KeyCache {
    ~KeyCache() { OPENSSL_cleanse(key.data(), key.size()); }
    std::string path;
    struct stat file {};
    std::string key;
};

bool Unchanged(const struct stat& now, const struct stat& then) {
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           now.st_mode == then.st_mode && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

std::optional<std::string> DeviceKey() {
    const fs::path path = KeyPath();
    KeyCache& cache = engine::Services::Current().Get<KeyCache>();
    struct stat now {};
    if (!cache.key.empty() && cache.path == path.string() && ::stat(path.c_str(), &now) == 0 &&
        Unchanged(now, cache.file))
        return cache.key;
    OPENSSL_cleanse(cache.key.data(), cache.key.size());
    cache.key.clear();
    std::optional<std::string> key = ReadOrCreateKey(path);
    if (key && ::stat(path.c_str(), &cache.file) == 0) {
        cache.path = path.string();
        cache.key = *key;
    }
    return key;
}

}  // namespace

std::string SessionVault::Seal(std::string_view session) {
    const auto key = DeviceKey();
    if (!key) return {};
    std::string plain(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(plain.data()), kKeySize) != 1) return {};
    plain.append(session);
    return std::string(kPrefix) + UtilCrypt::Base64Encode(UtilCrypt::AesCbcEncrypt(plain, *key));
}

std::optional<std::string> SessionVault::Open(std::string_view sealed) {
    if (!IsSealed(sealed)) return std::nullopt;
    const auto key = DeviceKey();
    if (!key) return std::nullopt;
    std::string error;
    auto bytes = UtilCrypt::Base64Decode(sealed.substr(kPrefix.size()), &error);
    if (bytes) bytes = UtilCrypt::AesCbcDecrypt(*bytes, *key, &error);
    if (!bytes || bytes->size() < kKeySize) return std::nullopt;
    return bytes->substr(kKeySize);
}

}  // namespace dh
