#pragma once
// Ed25519 signatures of catalogs. Public keys and signatures travel as lower-case hex of their
// raw bytes (32 and 64 bytes); private keys are kept as PEM files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dh::engine {

struct Ed25519KeyPair {
    std::string privatePem;
    std::string publicHex;
};

class Ed25519 {
  public:
    static std::optional<Ed25519KeyPair> Generate();
    // The public key (hex) of a PEM private key; nullopt when the PEM is not an Ed25519 key.
    static std::optional<std::string> PublicKeyOf(std::string_view privatePem);
    // Hex signature of `data`; nullopt when the key is unusable.
    static std::optional<std::string> Sign(std::string_view privatePem, std::string_view data);
    // True only for a well-formed key and signature that match `data`.
    static bool Verify(std::string_view publicHex, std::string_view data,
                       std::string_view signatureHex);
    // Reads the PEM private key at `path`, creating a new one there (and its folders) when the
    // file is absent. Nullopt with `error` set when the file cannot be read, written or used.
    static std::optional<Ed25519KeyPair> LoadOrCreate(const std::filesystem::path& path,
                                                      std::string& error);
};

}  // namespace dh::engine
