#pragma once
// The AES-128-CBC/PKCS7 cipher shared by the script assets and the game-center protocol,
// Base64 and MD5.
//
// Key rule: the UTF-8 bytes of the key text copied into 16 zero bytes (cut after 16, zero-padded
// when shorter); the initialisation vector is the same 16 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dh {

class UtilCrypt {
  public:
    // Unused by every cipher; kept for scripts and callers that read it.
    static inline const std::string IV = "                ";

    // Base64 (standard alphabet, padded) of `text` encrypted with the game-center key.
    static std::string EncodeAES(std::string_view text);
    // The inverse of EncodeAES. Bad Base64 or a failed decryption logs a warning and gives
    // nullopt.
    static std::optional<std::string> DecodeAES(std::string_view base64);

    // The game-center key: the "testKey" setting in test mode, else "releaseKeyPrefix" +
    // "releaseKeyStored" + "releaseKeySuffix".
    static std::string GameCenterKey();
    // The game-center key of the given mode, whatever the current one (a server's own key).
    static std::string GameCenterKey(bool isTest);
    // Test mode selects the test key (set from the version manifest's isTest).
    static void SetTestMode(bool isTest);
    static bool TestMode();

    // 32 lower-case hexadecimal digits.
    static std::string MD5Hash(std::span<const uint8_t> bytes);
    // MD5 of the ASCII form of `text`: every code point outside ASCII (and every byte of a
    // malformed UTF-8 sequence) becomes '?'.
    static std::string MD5Hash(std::string_view text);

    static std::string Base64Encode(std::string_view bytes);
    // Standard alphabet with padding; spaces, tabs and line breaks are skipped. nullopt (with
    // `error` set when given) for any other character, a misplaced '=' or a length that is not
    // a multiple of four.
    static std::optional<std::string> Base64Decode(std::string_view base64,
                                                   std::string* error = nullptr);

    // The 16 key bytes (also the IV) for a key text.
    static std::array<uint8_t, 16> KeyBytes(std::string_view keyText);
    // AES-128-CBC with PKCS7 padding over the whole input.
    static std::string AesCbcEncrypt(std::string_view data, std::string_view keyText);
    // nullopt on a wrong key, bad padding or truncated input. The reason goes to `error` when
    // given, else it is logged as a warning.
    static std::optional<std::string> AesCbcDecrypt(std::string_view data, std::string_view keyText,
                                                    std::string* error = nullptr);
};

}  // namespace dh
