/*
 * Creates, stores and uses Ed25519 keys through OpenSSL. Private keys travel as PEM text, public
 * keys and signatures as hex, and OpenSSL objects are held in smart pointers that free them on
 * each return path. LoadOrCreate ties the parts together: it reads an existing key file, or
 * generates a pair and publishes it so that processes starting together end up with the same key.
 */
#include "engine/content/Ed25519.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/content/Sha256.h"

namespace dh::engine {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Gives a null Key for text that does not parse and for keys of another type, such as RSA, so
// callers must test the result.
Key ReadPrivate(std::string_view pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return Key(key, &EVP_PKEY_free);
}

std::optional<std::string> RawPublic(EVP_PKEY* key) {
    unsigned char raw[32];
    size_t length = sizeof raw;
    // `length` goes in as the buffer size and comes back as the bytes written. The 32 raw bytes
    // become 64 hex characters.
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != 32) return std::nullopt;
    return ToHex(std::string_view(reinterpret_cast<const char*>(raw), length));
}

std::optional<std::string> WritePem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher or passphrase is given, so the PEM text holds the key unencrypted.
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    // `data` points into memory owned by the BIO, so it is copied before the BIO is freed on
    // return.
    return std::string(data, static_cast<size_t>(length));
}

}  // namespace

std::optional<Ed25519KeyPair> Ed25519::Generate() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key) return std::nullopt;
    auto pem = WritePem(key.get());
    auto pub = RawPublic(key.get());
    if (!pem || !pub) return std::nullopt;
    return Ed25519KeyPair{*pem, *pub};
}

std::optional<std::string> Ed25519::PublicKeyOf(std::string_view privatePem) {
    Key key = ReadPrivate(privatePem);
    return key ? RawPublic(key.get()) : std::nullopt;
}

std::optional<std::string> Ed25519::Sign(std::string_view privatePem, std::string_view data) {
    Key key = ReadPrivate(privatePem);
    MdContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing. For the same reason the
    // data is signed in a single call and not fed in pieces.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    unsigned char signature[64];
    size_t length = sizeof signature;
    if (EVP_DigestSign(ctx.get(), signature, &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return std::nullopt;
    // The 64 signature bytes become 128 hex characters. Ed25519 signatures are deterministic, so
    // the same key and data give the same text again.
    return ToHex(std::string_view(reinterpret_cast<const char*>(signature), length));
}

bool Ed25519::Verify(std::string_view publicHex, std::string_view data,
                     std::string_view signatureHex) {
    auto raw = FromHex(publicHex);
    auto signature = FromHex(signatureHex);
    // The sizes must be checked here, because the key call below reads 32 bytes whatever the
    // string holds. Malformed hex counts as a failed verification.
    if (!raw || raw->size() != 32 || !signature || signature->size() != 64) return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(raw->data()), 32),
            &EVP_PKEY_free);
    MdContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for an error,
    // so only a comparison with 1 is correct.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                            signature->size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

namespace {

std::optional<Ed25519KeyPair> LoadKeyFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto pub = Ed25519::PublicKeyOf(text.str());
    if (!in || !pub) {
        error = "not an Ed25519 private key: " + path.string();
        return std::nullopt;
    }
    return Ed25519KeyPair{text.str(), *pub};
}

// Writes `pem` to a private (0600) temporary file beside `path`, then links it into place, so
// the key is never readable by others and a reader never sees half a key. False with `error`
// set on a write error; false with no error when another process published a key first.
bool PublishKeyFile(const std::filesystem::path& path, const std::string& pem, std::string& error) {
    // The process id keeps two processes from writing the same temporary file. It lies in the same
    // folder because a hard link cannot cross file systems.
    const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + path.string();
        return false;
    }
    // A short write counts as a failure, so a cut-off key is not linked into place.
    const bool written = write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
    close(fd);
    std::error_code ec;
    bool linked = false;
    if (written) {
        // Linking fails when `path` already exists, where a rename would replace it; this lets
        // exactly one process win.
        std::filesystem::create_hard_link(temp, path, ec);
        linked = !ec;
    }
    // Removes just the temporary name; a linked key lives on under `path`. This call overwrites
    // `ec`, which is why `linked` was saved before.
    std::filesystem::remove(temp, ec);
    // If the link failed but `path` exists, another process was first, and the function returns
    // false without an error.
    if (!written || !std::filesystem::exists(path, ec)) {
        error = "cannot write " + path.string();
        return false;
    }
    return linked;
}

}  // namespace

std::optional<Ed25519KeyPair> Ed25519::LoadOrCreate(const std::filesystem::path& path,
                                                    std::string& error) {
    std::error_code ec;
    // An existing file is not replaced: if it holds no valid key, the caller gets an error and no
    // new key.
    if (std::filesystem::exists(path, ec)) return LoadKeyFile(path, error);
    auto pair = Generate();
    if (!pair) {
        error = "cannot generate an Ed25519 key";
        return std::nullopt;
    }
    // A failure here is not tested, because opening the temporary file in the missing folder then
    // fails and reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (PublishKeyFile(path, pair->privatePem, error)) return pair;
    // Callers must pass `error` in empty, since an empty string is what tells a lost race from a
    // write failure.
    if (!error.empty()) return std::nullopt;
    return LoadKeyFile(path, error);  // another process published its key first: use that one
}

}  // namespace dh::engine
