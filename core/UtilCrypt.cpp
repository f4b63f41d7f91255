#include "core/UtilCrypt.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "core/Settings.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

std::atomic<bool> testMode{false};

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet value of each byte: 0..63, kSkip for whitespace, kPad for '=', kBad otherwise.
constexpr uint8_t kBad = 0xFF, kSkip = 0xFE, kPad = 0xFD;
struct DecodeTable {
    uint8_t value[256];
    constexpr DecodeTable() : value() {
        for (auto& v : value) v = kBad;
        for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kBase64Alphabet[i])] = i;
        value[' '] = value['\t'] = value['\r'] = value['\n'] = kSkip;
        value['='] = kPad;
    }
};
constexpr DecodeTable kDecode;

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;
using Key = std::array<uint8_t, 16>;

// AES-128-CBC fetched once: an implicit fetch on every use costs a lookup per message.
const EVP_CIPHER* Aes128Cbc() {
    static const EVP_CIPHER* cipher = [] {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
        return fetched ? fetched : EVP_aes_128_cbc();
    }();
    return cipher;
}

// Cipher contexts of the keys a thread used last, one per key and direction. A context keeps
// its expanded key; a message only resets it with EVP_CipherInit_ex without key or IV, which
// puts a CBC context back to the IV it was keyed with (giving the IV again costs a parameter
// lookup per message).
class ContextCache {
  public:
    // The thread's context for `key`, ready for a new message; null (OpenSSL error queued) when
    // OpenSSL cannot allocate or initialise one.
    static EVP_CIPHER_CTX* For(const Key& key, bool encrypt) {
        thread_local ContextCache cache;
        EVP_CIPHER_CTX* ctx = cache.Find(key, encrypt);
        if (!ctx) return cache.Add(key, encrypt);
        return EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, encrypt) ? ctx : nullptr;
    }

  private:
    // A game uses two keys (scripts and game center); room for a few more before reuse.
    static constexpr size_t kSlots = 4;
    struct Slot {
        Key key{};
        bool encrypt = false;
        CipherCtx ctx;
    };

    EVP_CIPHER_CTX* Find(const Key& key, bool encrypt) {
        for (Slot& s : slots_)
            if (s.ctx && s.encrypt == encrypt && s.key == key) return s.ctx.get();
        return nullptr;
    }
    // Replaces the oldest slot with a context initialised with `key` (the IV is the key).
    EVP_CIPHER_CTX* Add(const Key& key, bool encrypt) {
        CipherCtx ctx(EVP_CIPHER_CTX_new());
        if (!ctx ||
            !EVP_CipherInit_ex(ctx.get(), Aes128Cbc(), nullptr, key.data(), key.data(), encrypt))
            return nullptr;
        Slot& s = slots_[next_];
        next_ = (next_ + 1) % kSlots;
        s = Slot{key, encrypt, std::move(ctx)};
        return s.ctx.get();
    }

    std::array<Slot, kSlots> slots_;
    size_t next_ = 0;
};

// The reason of the last OpenSSL failure, clearing the thread's error queue.
std::string OpenSslReason(const char* fallback) {
    unsigned long code = ERR_peek_last_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    std::string text = reason ? reason : fallback;
    ERR_clear_error();
    return text;
}

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    else
        engine::Log::Warning("AES decryption failed: " + text);
    return false;
}

}  // namespace

std::array<uint8_t, 16> UtilCrypt::KeyBytes(std::string_view keyText) {
    std::array<uint8_t, 16> key{};
    std::memcpy(key.data(), keyText.data(), std::min(keyText.size(), key.size()));
    return key;
}

std::string UtilCrypt::AesCbcEncrypt(std::string_view data, std::string_view keyText) {
    EVP_CIPHER_CTX* ctx = ContextCache::For(KeyBytes(keyText), true);
    // Output: the input plus 1..16 bytes of padding.
    std::string out(data.size() / 16 * 16 + 16, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int written = 0, tail = 0;
    if (!ctx ||
        !EVP_EncryptUpdate(ctx, dst, &written, reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size())) ||
        !EVP_EncryptFinal_ex(ctx, dst + written, &tail)) {
        // Only a failed allocation inside OpenSSL gets here.
        engine::Log::Error("AES encryption failed: " + OpenSslReason("out of memory"));
        return {};
    }
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

std::optional<std::string> UtilCrypt::AesCbcDecrypt(std::string_view data, std::string_view keyText,
                                                    std::string* error) {
    if (data.empty() || data.size() % 16 != 0) {
        Fail(error, "input of " + std::to_string(data.size()) +
                        " bytes is not a whole number of 16-byte blocks");
        return std::nullopt;
    }
    if (data.size() > static_cast<size_t>(INT32_MAX)) {
        Fail(error, "input too large");
        return std::nullopt;
    }
    EVP_CIPHER_CTX* ctx = ContextCache::For(KeyBytes(keyText), false);
    if (!ctx) {
        Fail(error, OpenSslReason("out of memory"));
        return std::nullopt;
    }
    std::string out(data.size(), '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int written = 0, tail = 0;
    if (!EVP_DecryptUpdate(ctx, dst, &written, reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size())) ||
        !EVP_DecryptFinal_ex(ctx, dst + written, &tail)) {
        Fail(error, OpenSslReason("bad decrypt"));
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

std::string UtilCrypt::GameCenterKey() {
    return GameCenterKey(testMode.load());
}

std::string UtilCrypt::GameCenterKey(bool isTest) {
    const Settings& s = Settings::Instance();
    const std::string key = isTest ? s.GetString("testKey")
                                   : s.GetString("releaseKeyPrefix") +
                                         s.GetString("releaseKeyStored") +
                                         s.GetString("releaseKeySuffix");
    // An empty key would still "work" (sixteen zero bytes); make the missing setting visible.
    if (key.empty())
        engine::Log::Error(isTest ? "UtilCrypt: the \"testKey\" setting is missing"
                                  : "UtilCrypt: the \"releaseKey…\" settings are missing");
    return key;
}

void UtilCrypt::SetTestMode(bool isTest) {
    testMode.store(isTest);
}
bool UtilCrypt::TestMode() {
    return testMode.load();
}

std::string UtilCrypt::EncodeAES(std::string_view text) {
    return Base64Encode(AesCbcEncrypt(text, GameCenterKey()));
}

std::optional<std::string> UtilCrypt::DecodeAES(std::string_view base64) {
    std::string error;
    std::optional<std::string> bytes = Base64Decode(base64, &error);
    if (bytes) bytes = AesCbcDecrypt(*bytes, GameCenterKey(), &error);
    if (!bytes) engine::Log::Warning("UtilCrypt.DecodeAES failed: " + error);
    return bytes;
}

std::string UtilCrypt::MD5Hash(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr)) {
        engine::Log::Error("MD5 failed: " + OpenSslReason("digest unavailable"));
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    return hex;
}

std::string UtilCrypt::MD5Hash(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            ascii += static_cast<char>(lead);
            ++i;
            continue;
        }
        // One '?' per code point: skip the continuation bytes of a well-formed sequence.
        const size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                              : lead >= 0xE0                ? 3
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                                                            : 1;
        size_t n = 1;
        while (n < length && i + n < text.size() &&
               (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        ascii += '?';
        i += n;
    }
    return MD5Hash(std::span(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size()));
}

std::string UtilCrypt::Base64Encode(std::string_view bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    const auto* src = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t o = 0, i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = src[i] << 16 | src[i + 1] << 8 | src[i + 2];
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = kBase64Alphabet[v & 63];
    }
    if (const size_t rest = bytes.size() - i) {
        const uint32_t v = src[i] << 16 | (rest == 2 ? src[i + 1] << 8 : 0);
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

std::optional<std::string> UtilCrypt::Base64Decode(std::string_view base64, std::string* error) {
    auto fail = [&](const char* what, size_t offset) -> std::optional<std::string> {
        if (error) {
            *error = std::string("invalid Base64: ") + what;
            if (offset < base64.size()) *error += " at offset " + std::to_string(offset);
        }
        return std::nullopt;
    };
    std::string out;
    out.reserve(base64.size() / 4 * 3);
    uint32_t acc = 0;
    int n = 0;  // sextets of the current group of four
    size_t i = 0;
    for (; i < base64.size(); ++i) {
        const uint8_t v = kDecode.value[static_cast<uint8_t>(base64[i])];
        if (v == kSkip) continue;
        if (v == kBad) return fail("character outside the alphabet", i);
        if (v == kPad) break;
        acc = acc << 6 | v;
        if (++n == 4) {
            out += static_cast<char>(acc >> 16);
            out += static_cast<char>(acc >> 8);
            out += static_cast<char>(acc);
            acc = 0;
            n = 0;
        }
    }
    if (i == base64.size()) {
        if (n != 0) return fail("length is not a multiple of four", i);
        return out;
    }
    // A final group of two or three sextets padded with '=' to four; then only whitespace.
    if (n < 2) return fail("misplaced '='", i);
    int pads = 0;
    for (; i < base64.size(); ++i) {
        const uint8_t v = kDecode.value[static_cast<uint8_t>(base64[i])];
        if (v == kSkip) continue;
        if (v != kPad || pads == 4 - n) return fail("data after the padding", i);
        ++pads;
    }
    if (pads != 4 - n) return fail("incomplete padding", i);
    if (n == 2) {
        out += static_cast<char>(acc >> 4);
    } else {
        out += static_cast<char>(acc >> 10);
        out += static_cast<char>(acc >> 2);
    }
    return out;
}

}  // namespace dh
